#include "orbisk/helpers/helper_rich_text_view.h"

HelperRichTextView::HelperRichTextView(QWidget *parent) : ProxyWidget<QTextBrowser>(parent)
{
    auto *browser = new QTextBrowser;
    browser->setFrameShape(QFrame::NoFrame);
    QPalette palette = browser->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    browser->setPalette(palette);
    setWidget(browser);
    setFocusProxy(browser);
}
