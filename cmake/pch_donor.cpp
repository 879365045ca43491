// Built only so that its target makes the shared precompiled header.
int main()
{
    return 0;
}
