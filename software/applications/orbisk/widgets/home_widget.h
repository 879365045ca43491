#pragma once

#include <QWidget>

class LumekAppEngine;
class SuggestionsWidget;
class SupportWidget;
class SvgView;

// The "Home" page: the logos and the help block beside the suggestions.
class HomeWidget : public QWidget
{
    Q_OBJECT
public:
    static const QString AppLogo;
    static const QString VendorLogo;

    explicit HomeWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    SvgView *appLogo() const { return m_appLogo; }
    SvgView *vendorLogo() const { return m_vendorLogo; }
    SupportWidget *supportWidget() const { return m_support; }
    SuggestionsWidget *suggestionsWidget() const { return m_suggestions; }

protected:
    bool event(QEvent *event) override;

private:
    void loadLogos();

    SvgView *m_appLogo;
    SvgView *m_vendorLogo;
    SupportWidget *m_support;
    SuggestionsWidget *m_suggestions;
};
