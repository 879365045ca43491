// Time entry text as a user types or pastes it: the validator's check at
// cursor positions, its fix-up and the parse. A parsed time is never
// negative nor beyond the longest time, a digit of any script counts as its
// value, and the text the fix-up writes is one the validator accepts and
// reads back as the same time to the 10 ms it shows.

#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "natural_time_fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString typed = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const Tarnix::NaturalTimeValidator validator;
    for (int position : {0, int(typed.size() / 2), int(typed.size())}) {
        QString text = typed;
        int at = position;
        (void)validator.validate(text, at);
        if (at < 0 || at > text.size())
            abort();
    }
    const int32_t parsed = Tarnix::NaturalTimeValidator::parseTime(typed);
    if (parsed < 0 || parsed > Tarnix::NaturalTimeValidator::LongestTime)
        abort();
    QString ascii = typed;
    for (QChar &c : ascii)
        if (c.isDigit())
            c = QChar(u'0' + c.digitValue());
    if (Tarnix::NaturalTimeValidator::parseTime(ascii) != parsed)
        abort();
    QString fixed = typed;
    validator.fixup(fixed);
    if (validator.parsedTime() != parsed)
        abort();
    int end = int(fixed.size());
    if (validator.validate(fixed, end) != QValidator::Acceptable)
        abort();
    if (Tarnix::NaturalTimeValidator::parseTime(fixed) != parsed - parsed % 10)
        abort();
    return 0;
}
