/*
 * Shows how a transfer ended and offers either to finish or to retry. setResult stores the code,
 * picks the buttons and rewrites the texts, and isComplete then weighs that code against whether
 * the watched node is reachable. A change of the node is passed on as validityChanged, so that the
 * page's completeness is looked at again.
 */
#include "orbisk/helpers/controller/upload_finished_page.h"

#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

#include <QVBoxLayout>

UploadFinishedPage::UploadFinishedPage(HelperWidget *wizard, NodeWatcher *watcher)
    : HelperPage(wizard), m_watcher(watcher), m_header(new LumekHeaderLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addStretch(1);
    // m_result starts at 3, so until setResult runs the page reads as a remote error.
    updateTexts();
    connect(m_watcher, &NodeWatcher::nodeChanged, this, &HelperPage::validityChanged);
}

void UploadFinishedPage::setResult(int code)
{
    m_result = code;
    // Code 0 leaves Finish alone; code 2, for example, gives Next and Cancel, and retranslateUi
    // labels Next as Retry.
    setButtonMask(code == 0 ? HelperButton::Finish : HelperButton::Next | HelperButton::Cancel);
    updateTexts();
    emit validityChanged();
}

void UploadFinishedPage::updateTexts()
{
    if (m_result == 0) {
        m_header->setTitle(tr("Upload Succeeded"));
        m_header->setSubtitle(QString());
        return;
    }
    m_header->setTitle(tr("Upload Failed"));
    const QString text = failureText(m_result);
    if (!text.isEmpty())
        m_header->setSubtitle(text);
}

QString UploadFinishedPage::failureText(int code)
{
    switch (code) {
    case 1: return tr("The upload timed out.");
    case 2: return tr("The connection failed.");
    case 3: return tr("There was a remote error.");
    default: return QString();
    }
}

void UploadFinishedPage::retranslateUi()
{
    setNextButtonText(tr("Retry"));
    updateTexts();
}

bool UploadFinishedPage::isComplete() const
{
    // A success can be closed even when the node is gone, while Retry needs a node that can be
    // reached.
    return m_result == 0 || m_watcher->isReachable();
}
