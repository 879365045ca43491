#pragma once

// A frameless text browser on a transparent ground, for documents shown
// inside wizard pages.

#include "tarnix_widgets/proxy_widget.h"

#include <QTextBrowser>

class HelperRichTextView : public ProxyWidget<QTextBrowser>
{
    Q_OBJECT

public:
    explicit HelperRichTextView(QWidget *parent = nullptr);

    QTextBrowser *textBrowser() const { return widget(); }
};
