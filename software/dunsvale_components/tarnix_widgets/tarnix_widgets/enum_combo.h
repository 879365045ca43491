#pragma once

#include "tarnix_widgets/translatable_widget.h"

#include <QComboBox>
#include <QIcon>
#include <QSignalBlocker>
#include <QVariant>

#include <functional>

namespace Tarnix {

// A combo box's translation binding: its item texts follow the language while
// the items themselves stay.
class EnumComboBase : public TranslationBinding
{
public:
    ~EnumComboBase() override = default;
    virtual void retranslate() = 0;
    void apply() final { retranslate(); }
};

// Fills a combo box with the values [first, end) of an enumeration, each
// carried in Qt::UserRole as T's own meta type.
template <class T>
class EnumCombo : public EnumComboBase
{
public:
    using TextFunction = std::function<QString(T)>;

    EnumCombo(QComboBox *combo, T first, T end, TextFunction text) : m_combo(combo), m_text(std::move(text))
    {
        for (int v = int(first); v < int(end); ++v)
            m_combo->addItem(QIcon(), m_text(T(v)), QVariant::fromValue(T(v)));
    }

    // Neither the current index nor a signal changes: a language change is
    // no user choice.
    void retranslate() override
    {
        const QSignalBlocker blocker(m_combo);
        const int type = qMetaTypeId<T>();
        for (int i = 0; i < m_combo->count(); ++i) {
            const QVariant data = m_combo->itemData(i, Qt::UserRole);
            T value = T(0);
            if (data.userType() == type) {
                value = data.value<T>();
            } else {
                bool ok = false;
                const int number = data.toInt(&ok);
                if (ok)
                    value = T(number);
            }
            m_combo->setItemText(i, m_text(value));
        }
    }

private:
    QComboBox *m_combo;
    TextFunction m_text;
};

} // namespace Tarnix
