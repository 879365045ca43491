#include "orbisk/helpers/helper_rich_text_view.h"

HelperRichTextView::HelperRichTextView(QWidget *parent) : ProxyWidget<QTextBrowser>(parent)
{
    auto *browser = new QTextBrowser;
    browser->setFrameStyle(0);
    // Transparent in every group, so an inactive or disabled page keeps the
    // page's own ground behind the text.
    QPalette palette = browser->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, Qt::transparent);
    browser->setPalette(palette);
    setWidget(browser);
    setFocusProxy(browser);
}
