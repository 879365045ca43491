#include "lx_gui/widgets/user_number_spin_box.h"

#include "lx_engine/appengine/usage_user_numbers.h"

#include "tarnix_core/archive/database.h"

#include <QLineEdit>

UserNumberSpinBox::UserNumberSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setRange(1, MAXIMUM);
}

void UserNumberSpinBox::stepBy(int steps)
{
    if (!canLookUp())
        return;
    const bool up = steps > 0;
    const int v = value();
    const int n = int(UsageTracker::nextFreeUserNumber(quint32(kind), quint32(v), up, Archive::ObjectId(scope), 0));
    const int o = ownNumber;
    int result = n;
    if (o > 0) {
        // The own number is free for this object though the tracker holds it.
        if (up && v < o && (o < n || n == 1))
            result = o;
        else if (!up && v > o && (n < o || n == maximum))
            result = o;
    }
    const bool counts = up ? result > v : (result > 0 && result < v);
    if (!counts)
        result = (o == 1 || o == maximum) ? o : v;
    if (result == 0 || result == v)
        return;
    setValue(result);
    emit editingFinished();
    selectAll();
}

void UserNumberSpinBox::focusOutEvent(QFocusEvent *event)
{
    if (canLookUp() && value() != ownNumber && !isFree(value()) && ownNumber > 0)
        setValue(ownNumber);
    QSpinBox::focusOutEvent(event);
}

bool UserNumberSpinBox::canLookUp() const
{
    // A box left focused after its project closed has no numbers to look up,
    // and the lookup would throw out of an event handler.
    return kind >= 0 && Archive::currentDatabaseId() != Archive::NoId;
}

bool UserNumberSpinBox::isFree(int number) const
{
    return number == ownNumber ||
           UsageTracker::isUserNumberFree(quint32(kind), quint32(number), Archive::ObjectId(scope), 0);
}
