#pragma once

#include <QSpinBox>

// Edits a user number; the steps jump over the numbers that other objects of
// the kind hold.
class UserNumberSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    static constexpr int MAXIMUM = 65535;

    explicit UserNumberSpinBox(QWidget *parent = nullptr);

    // A plain number box whose step buttons do nothing.
    void unbind() { kind = -1; }
    void stepBy(int steps) override;

    // The array of the numbered objects; -1 unbound.
    int kind = -1;
    // The owner, for kinds numbered per owner.
    int scope = -1;
    // The edited object's own number, free for it; -1 none.
    int ownNumber = -1;
    int maximum = MAXIMUM;

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool canLookUp() const;
    bool isFree(int number) const;
};
