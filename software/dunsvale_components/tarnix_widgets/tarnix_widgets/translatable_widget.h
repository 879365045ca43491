#pragma once

#include <QEvent>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace Ui {
// For widgets that build their contents in code rather than from a form.
struct NoForm
{
};
} // namespace Ui

namespace Tarnix {

// A text that is set again whenever the language changes.
using TranslationBinding = std::function<void()>;

// A widget base that keeps its translation bindings and lets the widget
// re-apply its texts; the derived widget calls retranslate on polish and
// language-change events.
template <class Base, class Form>
class TranslatableWidget : public Base
{
public:
    explicit TranslatableWidget(QWidget *parent = nullptr) : Base(parent) {}

    virtual void retranslate()
    {
        for (const TranslationBinding &binding : m_bindings)
            binding();
    }

    void addTranslation(TranslationBinding binding)
    {
        binding();
        m_bindings.push_back(std::move(binding));
    }

protected:
    Form ui;

    // Polish and language change both call for fresh texts.
    static bool needsRetranslation(const QEvent *event)
    {
        return event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange;
    }

private:
    std::vector<TranslationBinding> m_bindings;
};

} // namespace Tarnix

using Tarnix::TranslatableWidget;
