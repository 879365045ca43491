#include "tarnix_widgets/input/ip_address_edit.h"

#include "tarnix_core/util/debug.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>

namespace Tarnix {

namespace {
bool ipEditMulticastOctet(quint32 octet) { return octet >= 224 && octet <= 239; }
} // namespace

IPAddressEdit::IPAddressEdit(QWidget *parent) : QLineEdit(parent)
{
    setDragEnabled(false);
    updateText();
    applyConstraints();
}

void IPAddressEdit::updateText()
{
    if ((m_options & EmptyWhenZero) && address() == 0 && !hasFocus()) {
        setText(QString());
        return;
    }
    QString text;
    text.reserve(15);
    for (int i = 3; i >= 0; --i) {
        text += QString::number(m_octets[size_t(i)]);
        if (i)
            text += QLatin1Char('.');
    }
    setText(text);
    if (hasFocus()) {
        m_currentSection = m_focusSection;
        selectSection(m_currentSection);
    }
}

std::pair<int, int> IPAddressEdit::sectionRange(int index) const
{
    TARNIX_ASSERT(index < 4);
    const QString t = text();
    int start = 0;
    for (int dots = 0; dots < index; ++dots) {
        const int dot = t.indexOf(QLatin1Char('.'), start);
        if (dot < 0)
            return {t.size(), t.size()};
        start = dot + 1;
    }
    const int next = t.indexOf(QLatin1Char('.'), start);
    return {start, next < 0 ? t.size() : next};
}

QString IPAddressEdit::sectionText(int index) const
{
    const auto range = sectionRange(index);
    return text().mid(range.first, range.second - range.first);
}

void IPAddressEdit::selectSection(int index)
{
    const auto range = sectionRange(index);
    setSelection(range.first, range.second - range.first);
}

void IPAddressEdit::setSectionText(int index, quint32 value)
{
    const auto range = sectionRange(index);
    const QString t = text();
    setText(t.left(range.first) + QString::number(value) + t.mid(range.second));
}

void IPAddressEdit::applyConstraints()
{
    // An empty text (no address shown) has no sections to patch.
    const bool patch = text().count(QLatin1Char('.')) == 3;
    bool rebuilt = false;
    auto hold = [&](int section, quint32 value) {
        octetOf(section) = value;
        if (patch)
            setSectionText(section, value);
        else
            rebuilt = true;
    };
    if ((m_options & MulticastAddress) && !ipEditMulticastOctet(octetOf(0)))
        hold(0, 224);
    if (m_options & LastTwoOctetsBroadcast) {
        for (int section : {2, 3})
            if (octetOf(section) != 255)
                hold(section, 255);
    }
    if (rebuilt)
        updateText();
}

void IPAddressEdit::setAddress(quint32 address)
{
    m_octets = {address & 0xFF, address >> 8 & 0xFF, address >> 16 & 0xFF, address >> 24};
    updateText();
    applyConstraints();
}

void IPAddressEdit::setOption(quint32 option, bool on)
{
    const quint32 before = m_options;
    m_options = on ? m_options | option : m_options & ~option;
    if ((before ^ m_options) & EmptyWhenZero)
        updateText();
    if ((m_options & LastTwoOctetsBroadcast) && m_currentSection > 1) {
        m_currentSection = 0;
        selectSection(0);
    }
    applyConstraints();
}

void IPAddressEdit::fixupSection()
{
    const int s = m_currentSection;
    if (s == 0 && (m_options & MulticastAddress) && !ipEditMulticastOctet(octetOf(0))) {
        octetOf(0) = 224;
        setSectionText(0, 224);
    } else if ((s == 2 || s == 3) && (m_options & LastTwoOctetsBroadcast) && octetOf(s) != 255) {
        octetOf(s) = 255;
        setSectionText(s, 255);
    }
}

bool IPAddressEdit::nextSection()
{
    if (m_currentSection >= highestSection())
        return false;
    fixupSection();
    ++m_currentSection;
    selectSection(m_currentSection);
    return true;
}

void IPAddressEdit::noteTypedChange()
{
    const quint32 value = sectionText(m_currentSection).toUInt();
    if (value == octetOf(m_currentSection))
        return;
    octetOf(m_currentSection) = value;
    m_edited = true;
    emit addressEdited();
}

void IPAddressEdit::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    const QString before = text();
    const QString typed = event->text();
    const int key = event->key();
    if (key == Qt::Key_Period) {
        if (cursorPosition() < text().size() && text().at(cursorPosition()) == QLatin1Char('.'))
            nextSection();
        return;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && typed.size() == 1 && typed.at(0).isDigit()) {
        if (hasSelectedText()) {
            QLineEdit::keyPressEvent(event);
        } else {
            const QString s = sectionText(m_currentSection);
            if (s != QLatin1String("0") && s.size() < 3 && (s + typed).toInt() < 256)
                QLineEdit::keyPressEvent(event);
            else if (nextSection())
                QLineEdit::keyPressEvent(event);
        }
        event->accept();
        if (text() != before)
            noteTypedChange();
        return;
    }
    if (key == Qt::Key_Backspace) {
        if (cursorPosition() == 0)
            return;
        const quint32 refill = 224;
        if (selectedText() == QLatin1String("0") && m_currentSection > 0) {
            --m_currentSection;
            const bool multicastFirst = m_currentSection == 0 && (m_options & MulticastAddress);
            setSectionText(m_currentSection, multicastFirst ? refill : 0);
            selectSection(m_currentSection);
        } else if (text().at(cursorPosition() - 1) != QLatin1Char('.')) {
            QLineEdit::keyPressEvent(event);
            const int caret = cursorPosition();
            if (caret == 0 || text().at(caret - 1) == QLatin1Char('.')) {
                const bool multicastFirst = m_currentSection == 0 && (m_options & MulticastAddress);
                insert(multicastFirst ? QString::number(refill) : QStringLiteral("0"));
                selectSection(m_currentSection);
            }
        }
        event->accept();
        if (text() != before)
            noteTypedChange();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit returnPressed();
        emit editingFinished();
        return;
    }
    if (key == Qt::Key_Left) {
        if (m_currentSection > 0) {
            fixupSection();
            --m_currentSection;
            selectSection(m_currentSection);
        }
        return;
    }
    if (key == Qt::Key_Right)
        nextSection();
}

void IPAddressEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if ((m_options & EmptyWhenZero) && address() == 0) {
        const bool blocked = blockSignals(true);
        updateText();
        blockSignals(blocked);
        m_currentSection = 0;
        selectSection(0);
    } else if (!m_edited) {
        m_currentSection = m_focusSection;
        selectSection(m_currentSection);
    }
}

void IPAddressEdit::focusOutEvent(QFocusEvent *event)
{
    fixupSection();
    QLineEdit::focusOutEvent(event);
    deselect();
    if ((m_options & EmptyWhenZero) && address() == 0) {
        const bool blocked = blockSignals(true);
        setText(QString());
        blockSignals(blocked);
    }
    m_edited = false;
}

void IPAddressEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    const int section = int(text().left(cursorPosition()).count(QLatin1Char('.')));
    m_currentSection = std::min(section, highestSection());
    selectSection(m_currentSection);
}

void IPAddressEdit::paste()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
                       "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)")));
    const QRegularExpressionMatch match = pattern.match(QApplication::clipboard()->text());
    if (!match.hasMatch())
        return;
    const quint32 before = address();
    for (int i = 0; i < 4; ++i)
        m_octets[size_t(3 - i)] = match.captured(i + 1).toUInt();
    // The text follows the octets and their constraints, so that what is
    // shown is what the owner stores.
    updateText();
    applyConstraints();
    m_currentSection = 0;
    selectSection(0);
    if (address() != before)
        emit addressEdited();
}

} // namespace Tarnix
