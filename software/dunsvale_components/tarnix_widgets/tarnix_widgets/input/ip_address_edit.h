#pragma once

#include <QLineEdit>

#include <array>
#include <utility>

namespace Tarnix {

// A line edit for one IPv4 address, edited octet by octet.
class IPAddressEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum Option : quint32 { MulticastAddress = 1, LastTwoOctetsBroadcast = 2, EmptyWhenZero = 4 };

    explicit IPAddressEdit(QWidget *parent = nullptr);

    quint32 address() const { return m_octets[3] << 24 | m_octets[2] << 16 | m_octets[1] << 8 | m_octets[0]; }
    void setAddress(quint32 address);
    quint32 options() const { return m_options; }
    void setOption(quint32 option, bool on);
    int currentSection() const { return m_currentSection; }

    // Start and end of a section's text; a section above 3 ends the program.
    std::pair<int, int> sectionRange(int index) const;
    void selectSection(int index);

signals:
    void addressEdited();

public slots:
    void paste();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int highestSection() const { return m_options & LastTwoOctetsBroadcast ? 1 : 3; }
    quint32 &octetOf(int section) { return m_octets[size_t(3 - section)]; }
    void updateText();
    void setSectionText(int index, quint32 value);
    void applyConstraints();
    void fixupSection();
    bool nextSection();
    QString sectionText(int index) const;
    void noteTypedChange();

    std::array<quint32, 4> m_octets{};
    int m_focusSection = 0;
    int m_currentSection = 0;
    quint32 m_options = 0;
    bool m_edited = false;
};

} // namespace Tarnix

using Tarnix::IPAddressEdit;
