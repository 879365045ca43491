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
class TranslationBinding
{
public:
    virtual ~TranslationBinding() = default;
    virtual void apply() = 0;
};

// A binding that runs a function.
class FunctionTranslationBinding : public TranslationBinding
{
public:
    explicit FunctionTranslationBinding(std::function<void()> function) : m_function(std::move(function)) {}
    void apply() override { m_function(); }

private:
    std::function<void()> m_function;
};

// A widget base that re-reads its texts on polish and on every language
// change, with its own signals blocked meanwhile.
template <class Base, class Form>
class TranslatableWidget : public Base
{
public:
    template <class... Args>
    explicit TranslatableWidget(Args &&...args) : Base(std::forward<Args>(args)...)
    {
    }

    virtual void retranslateUi() {}

    // Applies the binding now and again at every language change.
    void addTranslation(std::unique_ptr<TranslationBinding> binding)
    {
        binding->apply();
        m_bindings.push_back(std::move(binding));
    }
    void addTranslation(std::function<void()> function)
    {
        addTranslation(std::make_unique<FunctionTranslationBinding>(std::move(function)));
    }

protected:
    Form ui;

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange) {
            const bool blocked = this->blockSignals(true);
            retranslateUi();
            for (const auto &binding : m_bindings)
                binding->apply();
            this->blockSignals(blocked);
        }
        return Base::event(event);
    }

private:
    std::vector<std::unique_ptr<TranslationBinding>> m_bindings;
};

} // namespace Tarnix

using Tarnix::TranslatableWidget;
