#pragma once

// A translation compiled by the real lrelease from a .ts text written into
// a temporary folder, so the pages' language-change paths see a real .qm.

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWidget>

#include <memory>

namespace orbisk_test {

// Null when the folder, the file or lrelease fails.
inline std::unique_ptr<QTranslator> compiledTranslation(const QTemporaryDir &folder, const QByteArray &ts)
{
    if (!folder.isValid())
        return nullptr;
    const QString source = folder.filePath(QStringLiteral("pages.ts"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(ts) != ts.size())
        return nullptr;
    file.close();
    const QString qm = folder.filePath(QStringLiteral("pages.qm"));
    if (QProcess::execute(QStringLiteral(TIRNEL_LRELEASE_PROGRAM),
                          {QStringLiteral("-silent"), source, QStringLiteral("-qm"), qm}) != 0)
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(qm))
        return nullptr;
    return translator;
}

inline QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

} // namespace orbisk_test
