/*
 * Turns ranges typed by the user into a duplicate-free list of universe keys, which settles
 * whether a wizard page is complete. The text is the single source: the Art-Net boxes write their
 * choice into it and read it back, so box and keyboard input both end in updateKeys(). Signals are
 * blocked around programmatic writes so that text and boxes do not trigger each other. canLeave()
 * empties the text and the keys, so keys() has to be read before it.
 */
#include "orbisk/helpers/configure_outputs/create_universe_helper_pages.h"

#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lx_gui/widgets/universe_range_edit.h"

#include "lx_engine/appengine/usage_tracker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <set>
#include <utility>
#include <vector>

namespace {

// A box with no value shown: the text names no single universe or sub-net.
void createUniverseEmptyBox(QSpinBox *box)
{
    // setValue() writes its number into the line, so the clearing has to come second. value()
    // still answers the minimum while the box looks empty. The caller must block the box's
    // signals, or this would pass for user input.
    box->setValue(box->minimum());
    if (QLineEdit *line = box->findChild<QLineEdit *>())
        line->clear();
}

} // namespace

// --- Shared

CreateUniverseHelperPageBase::CreateUniverseHelperPageBase(QWidget *wizard, quint16 protocol)
    : HelperPage(wizard), m_title(new LumekTitleLabel(this)), m_universesLabel(new QLabel(this)),
      m_edit(new UniverseRangeEdit(this)), m_message(new QLabel(this))
{
    m_edit->setProtocol(protocol);
    m_message->setWordWrap(true);
    setFocusProxy(m_edit);
}

QList<UniverseKey> CreateUniverseHelperPageBase::uniqueKeys(const QList<UniverseKey> &keys)
{
    // One page types one protocol, whose numbers fit 16 bits: a bit per
    // number keeps a keystroke on a long range cheap.
    QList<UniverseKey> unique;
    unique.reserve(keys.size());
    std::vector<bool> seen;
    std::set<std::pair<quint16, quint32>> others;
    for (const UniverseKey &key : keys) {
        bool fresh;
        // The bit table knows only numbers, so it serves just the first key's kind. A key of
        // another kind, or one above 65535, goes through the set as a pair. The typed order stays:
        // 5, 1-6 gives 5, 1, 2, 3, 4, 6.
        if (key.number <= 0xFFFF && key.kind == keys.front().kind) {
            if (seen.empty())
                seen.resize(0x10000);
            fresh = !seen[key.number];
            seen[key.number] = true;
        } else {
            fresh = others.insert({key.kind, key.number}).second;
        }
        if (fresh)
            unique.append(key);
    }
    return unique;
}

// One new key among existing ones is enough to go on; keys() then still contains the existing
// ones.
bool CreateUniverseHelperPageBase::isComplete() const
{
    return !m_keys.isEmpty() && !m_allExist;
}

bool CreateUniverseHelperPageBase::canLeave(HelperLeaveReason)
{
    const bool blocked = m_edit->blockSignals(true);
    m_edit->clear();
    m_edit->blockSignals(blocked);
    // The blocked edit reports nothing, so the keys are emptied here. An empty list already has
    // m_allExist false and needs no announcement.
    if (!m_keys.isEmpty()) {
        m_keys.clear();
        m_allExist = false;
        refreshMessage();
        emit validityChanged();
    }
    return true;
}

// Text that changes without changing the keys, such as 1-3 becoming 1,2,3, ends at the comparison
// and emits nothing. Order counts: 2,1 differs from 1,2.
void CreateUniverseHelperPageBase::updateKeys()
{
    const QList<UniverseKey> keys = uniqueKeys(m_edit->universes());
    bool same = keys.size() == m_keys.size();
    for (int i = 0; same && i < keys.size(); ++i)
        same = keys[i].kind == m_keys[i].kind && keys[i].number == m_keys[i].number;
    if (same)
        return;
    m_keys = keys;
    // Starts false for an empty list, so cleared text does not claim that its outputs exist.
    bool all = !m_keys.isEmpty();
    for (const UniverseKey &key : m_keys) {
        if (!UsageTracker::isUniverseKeyUsed(0, key)) {
            all = false;
            break;
        }
    }
    m_allExist = all;
    refreshMessage();
    emit validityChanged();
}

void CreateUniverseHelperPageBase::refreshMessage()
{
    m_message->setText(m_allExist ? m_allExistText : QString());
}

// --- Art-Net

CreateArtNetUniverseHelperPage::CreateArtNetUniverseHelperPage(QWidget *wizard)
    : CreateUniverseHelperPageBase(wizard, UniverseKey::ArtNet), m_netLabel(new QLabel(this)),
      m_subNetLabel(new QLabel(this)), m_universeLabel(new QLabel(this)), m_net(new QSpinBox(this)),
      m_subNet(new QSpinBox(this)), m_universe(new QSpinBox(this)), m_wholeSubNet(new QCheckBox(this))
{
    // These are the 7, 4 and 4 bits of a 15-bit Art-Net port address; 127, 15, 15 is 32767.
    m_net->setRange(0, 127);
    m_subNet->setRange(0, 15);
    m_universe->setRange(0, 15);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_universesLabel);
    layout->addWidget(m_edit);
    layout->addItem(createScaledSpacer());
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_netLabel, 0, 0);
    grid->addWidget(m_subNetLabel, 0, 1);
    grid->addWidget(m_universeLabel, 0, 2);
    grid->addWidget(m_net, 1, 0);
    grid->addWidget(m_subNet, 1, 1);
    grid->addWidget(m_universe, 1, 2);
    grid->addWidget(m_wholeSubNet, 2, 0, 1, 3);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(m_message);
    setTabOrder(m_edit, m_net);
    setTabOrder(m_net, m_subNet);
    setTabOrder(m_subNet, m_universe);
    setTabOrder(m_universe, m_wholeSubNet);

    connect(m_edit, &QLineEdit::textEdited, this, &CreateArtNetUniverseHelperPage::syncFromText);
    for (QSpinBox *box : {m_net, m_subNet, m_universe})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &CreateArtNetUniverseHelperPage::syncFromSpinBoxes);
    connect(m_wholeSubNet, &QCheckBox::toggled, this, &CreateArtNetUniverseHelperPage::syncFromSpinBoxes);
    // Covers clicks on the check box only; syncFromText() blocks its signals and sets the enabled
    // state itself.
    connect(m_wholeSubNet, &QCheckBox::toggled, m_universe, &QWidget::setDisabled);
}

void CreateArtNetUniverseHelperPage::retranslateUi()
{
    m_title->setText(tr("Add Art-Net Outputs"));
    m_universesLabel->setText(tr("Universes"));
    m_netLabel->setText(tr("Net"));
    m_subNetLabel->setText(tr("Sub-Net"));
    m_universeLabel->setText(tr("Universe"));
    m_wholeSubNet->setText(tr("All universes in sub-net"));
    m_allExistText = tr("All of the specified outputs already exist.");
    refreshMessage();
}

void CreateArtNetUniverseHelperPage::entered()
{
    // canLeave() empties the text but leaves the boxes, so they are brought in line here.
    syncFromText();
    m_edit->selectAll();
}

void CreateArtNetUniverseHelperPage::syncFromSpinBoxes()
{
    const bool whole = m_wholeSubNet->isChecked();
    const quint16 p = portAddress(m_net->value(), m_subNet->value(), whole ? 0 : m_universe->value());
    // Net 1, sub-net 2, universe 3 give 256 + 32 + 3 = 291. For the whole sub-net the universe
    // counts as 0, so p is 288 and p | 15 is 303: the text becomes 288-303.
    const QString text = whole ? QStringLiteral("%1-%2").arg(p).arg(p | 15) : QString::number(p);
    const bool blocked = m_edit->blockSignals(true);
    m_edit->setText(text);
    m_edit->blockSignals(blocked);
    syncFromText();
}

void CreateArtNetUniverseHelperPage::syncFromText()
{
    const QList<UniverseKey> keys = m_edit->universes();
    // Without the blockers, a setValue() below would call syncFromSpinBoxes() and overwrite the
    // text while it is being typed.
    QSignalBlocker net(m_net), subNet(m_subNet), universe(m_universe), whole(m_wholeSubNet);
    bool sameSubNet = keys.size() == 16;
    for (int i = 1; sameSubNet && i < keys.size(); ++i)
        sameSubNet = ((keys[i].number ^ keys[0].number) & 0xF0) == 0;
    // Either case has at least one key, so front() is valid. 291 splits into 291 >> 8 = 1, 18 & 15
    // = 2 and 291 & 15 = 3. Other input, empty text included, blanks the boxes.
    if (keys.size() == 1 || sameSubNet) {
        const quint32 p = keys.front().number & 0x7FFF;
        m_net->setValue(int(p >> 8));
        m_subNet->setValue(int((p >> 4) & 0xF));
        if (sameSubNet) {
            createUniverseEmptyBox(m_universe);
            m_universe->setEnabled(false);
            m_wholeSubNet->setChecked(true);
        } else {
            m_universe->setValue(int(p & 0xF));
            m_universe->setEnabled(true);
            m_wholeSubNet->setChecked(false);
        }
    } else {
        createUniverseEmptyBox(m_net);
        createUniverseEmptyBox(m_subNet);
        createUniverseEmptyBox(m_universe);
        m_universe->setEnabled(true);
        m_wholeSubNet->setChecked(false);
    }
    updateKeys();
}

// --- sACN

CreateSacnUniverseHelperPage::CreateSacnUniverseHelperPage(QWidget *wizard)
    : CreateUniverseHelperPageBase(wizard, UniverseKey::Sacn)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_universesLabel);
    layout->addWidget(m_edit);
    layout->addStretch(1);
    layout->addWidget(m_message);
    // No other widget mirrors the text here, so an edit needs only the key update.
    connect(m_edit, &QLineEdit::textEdited, this, &CreateSacnUniverseHelperPage::onTextEdited);
}

void CreateSacnUniverseHelperPage::retranslateUi()
{
    m_title->setText(tr("Add sACN Outputs"));
    m_universesLabel->setText(tr("Universes"));
    m_allExistText = tr("All of the specified outputs already exist.");
    refreshMessage();
}

void CreateSacnUniverseHelperPage::entered()
{
    m_edit->selectAll();
}

void CreateSacnUniverseHelperPage::onTextEdited()
{
    updateKeys();
}
