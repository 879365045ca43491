#pragma once

#include "tarnix_widgets/proxy_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QLineEdit>
#include <QStringList>

class QAction;

// A line edit for a file or folder path, with a browse action that opens a dialog.
class FilePathWidget : public TranslatableWidget<ProxyWidget<QLineEdit>, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Mode { ExistingFile = 0, Folder = 1, AnyFile = 2 };

    explicit FilePathWidget(QWidget* parent = nullptr);

    QString filePath() const;
    void setFilePath(const QString& path);
    int mode() const { return m_mode; }
    void setMode(int mode);
    void setNameFilters(const QStringList& filters) { m_nameFilters = filters; }
    void setDialogTitle(const QString& title) { m_dialogTitle = title; }
    // Where the browse dialog starts while the field is empty.
    void setDefaultPath(const QString& path) { m_defaultPath = path; }
    QString defaultPath() const { return m_defaultPath; }
    bool hasValidPath() const;
    QAction* browseAction() const { return m_browse; }

    void retranslateUi() override;

signals:
    void filePathChanged(const QString& filePath);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void browse();

    QAction* m_browse = nullptr;
    int m_mode = ExistingFile;
    QStringList m_nameFilters;
    QString m_dialogTitle;
    QString m_defaultPath;
};
