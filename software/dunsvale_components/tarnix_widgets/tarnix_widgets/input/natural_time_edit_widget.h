#pragma once

#include <QLineEdit>
#include <QRegExpValidator>

#include <cstdint>

namespace Tarnix {

// Accepts clock notation (1:02:03.45), unit notation (1h30m, 2.5m, 90s) and
// bare digit runs read as hours, minutes and seconds (130 is 1:30).
class NaturalTimeValidator : public QRegExpValidator
{
    Q_OBJECT

public:
    // Typed times are clamped to this many milliseconds; one more is the
    // no-time value.
    static constexpr int32_t LongestTime = 2147483646;

    explicit NaturalTimeValidator(QObject *parent = nullptr);

    State validate(QString &text, int &position) const override;
    void fixup(QString &text) const override;

    static int32_t parseTime(const QString &text);
    int32_t parsedTime() const { return m_parsedTime; }

private:
    mutable int32_t m_parsedTime = 0;
};

// A line edit for a duration in milliseconds.
class NaturalTimeEditWidget : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int NoTime = 2147483647;

    explicit NaturalTimeEditWidget(QWidget *parent = nullptr);

    int time() const { return m_time; }
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    bool isEditing() const { return m_editing; }
    const NaturalTimeValidator *naturalTimeValidator() const { return m_validator; }

    QSize sizeHint() const override;

public slots:
    void setTime(int newTime);
    void clear();
    // The shown text only ever comes from the time.
    void setText(const QString &text);

signals:
    void timeChanged(int millisecs);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refreshText();
    void onTextEdited();
    void onEditingFinished();

    int32_t m_time = 0;
    int32_t m_lastEmittedTime = 0;
    int32_t m_decimals = 2;
    NaturalTimeValidator *m_validator = nullptr;
    bool m_editing = false;
    bool m_selectAllOnRelease = false;
};

} // namespace Tarnix

using Tarnix::NaturalTimeEditWidget;
using Tarnix::NaturalTimeValidator;
