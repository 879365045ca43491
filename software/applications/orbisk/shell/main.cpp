/*
 * Hands the process arguments to orbiskMain and returns its result as the exit code.
 */
#include "orbisk/shell/orbisk_main.h"

int main(int argc, char **argv)
{
    return orbiskMain(argc, argv);
}
