#include "tarnix_core/util/local_text.h"

#include <QTextCodec>

namespace Tarnix {

QString decodeLocalText(const QByteArray &bytes)
{
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    static QTextCodec *const fallback = QTextCodec::codecForName("windows-1252");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    return fallback ? fallback->toUnicode(bytes) : QString::fromLatin1(bytes);
}

} // namespace Tarnix
