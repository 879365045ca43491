#pragma once

// The interactions wizard as a person drives it on a real X server: the
// Control tab's card, a new interaction from the list's Add button, each end
// chosen card by card, and an on/off input toggling a space to a scene.

#include "wizards_under_x.h"

#include "orbisk/helpers/configure_integrations/configure_integration_bindings_helper.h"
#include "orbisk/helpers/configure_integrations/integration_binding_pages.h"
#include "orbisk/helpers/configure_integrations/integration_property_pages.h"
#include "orbisk/helpers/configure_integrations/integration_transform_card_button.h"
#include "orbisk/helpers/configure_integrations/integration_transform_pages.h"

#include <QComboBox>
#include <QListView>
#include <QStackedWidget>

namespace InteractionsByHand {

using RealXDrag::Hand;
using wizards_under_x::clickRow;
using wizards_under_x::rowWhere;

// The visible list row whose text is that, clicked.
inline void clickText(QWidget *page, const QString &text)
{
    QListView *list = nullptr;
    for (QListView *view : page->findChildren<QListView *>())
        if (view->isVisible())
            list = view;
    ASSERT_NE(list, nullptr) << "a list on the page";
    const QModelIndex row =
        rowWhere(list, [&](const QModelIndex &index) { return index.data().toString() == text; });
    ASSERT_TRUE(row.isValid()) << "no row " << text.toStdString();
    clickRow(list, row);
}

inline QModelIndex firstRow(QWidget *page)
{
    for (QListView *view : page->findChildren<QListView *>())
        if (view->isVisible() && view->model()->rowCount(view->rootIndex()) > 0)
            return view->model()->index(0, 0, view->rootIndex());
    return {};
}

// "Configure Interactions..." pressed; the body drives the wizard.
inline bool throughWizard(CardButton *opener,
                          const std::function<void(ConfigureIntegrationBindingsHelper *)> &body)
{
    EXPECT_NE(opener, nullptr) << "the Control tab's interactions card";
    if (!opener)
        return false;
    EXPECT_EQ(opener->text(), QStringLiteral("Configure Interactions..."));
    return Hand::throughWizard<ConfigureIntegrationBindingsHelper>([&] { Hand::click(opener); }, body);
}

// The list's Add button: the summary of a new interaction.
inline void addInteraction(ConfigureIntegrationBindingsHelper *wizard)
{
    QToolButton *button =
        Hand::buttonFor(wizard->listPage()->objectView()->action(ObjectViewWidget::AddAction), wizard);
    ASSERT_NE(button, nullptr) << "the list's Add button";
    Hand::click(button);
    ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->summaryPage(); }));
}

// Card, property row, provider row (the first when none is named): back on
// the summary. The provider page is shot when a path is given.
inline void chooseEnd(ConfigureIntegrationBindingsHelper *wizard, CardButton *card, const QString &property,
                      const QString &provider, const QString &providerShot = QString())
{
    Hand::click(card);
    ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->propertyPage(); }));
    clickText(wizard->propertyPage(), property);
    ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->providerPage(); }))
        << property.toStdString();
    if (!providerShot.isEmpty())
        Hand::shot(providerShot);
    if (provider.isEmpty()) {
        const QModelIndex first = firstRow(wizard->providerPage());
        ASSERT_TRUE(first.isValid()) << "a provider of " << property.toStdString();
        clickText(wizard->providerPage(), first.data().toString());
    } else {
        clickText(wizard->providerPage(), provider);
    }
    ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->summaryPage(); }));
}

// On the summary of an on/off input to a space's active scene: the
// transform card, "Toggle", "Activate scene" when the input is on and the
// scene picked, then back on the summary. The transforms page and the
// toggle's editor are shot at the paths given.
inline void toggleToScene(ConfigureIntegrationBindingsHelper *wizard, Archive::ObjectId scene,
                          const QString &transformsShot, const QString &toggleShot)
{
    IntegrationBindingSummaryPage *summary = wizard->summaryPage();
    EXPECT_EQ(summary->transformCard()->text(), QStringLiteral("Edit the properties for On/Off to Scene..."));
    Hand::click(summary->transformCard());
    ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->transformPage(); }));
    Hand::shot(transformsShot);
    {
        QStringList offered;
        for (QListView *view : wizard->transformPage()->findChildren<QListView *>())
            if (view->isVisible())
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                    offered << view->model()->index(row, 0, view->rootIndex()).data().toString();
        offered.sort();
        EXPECT_EQ(offered, QStringList({QStringLiteral("Advance"), QStringLiteral("Toggle")}))
            << "On/Off to Scene";
    }
    clickText(wizard->transformPage(), QStringLiteral("Toggle"));
    IntegrationTransformPropertiesPage *properties = wizard->transformPropertiesPage();
    ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == properties; }));
    QWidget *toggle = properties->stack()->currentWidget();
    ASSERT_NE(toggle, nullptr);
    // "Activate scene" when the input is on, then which scene.
    QList<LumekSegmentedControl *> choices = toggle->findChildren<LumekSegmentedControl *>();
    QList<QComboBox *> combos = toggle->findChildren<QComboBox *>();
    ASSERT_GE(choices.size(), 2);
    ASSERT_GE(combos.size(), 2);
    EXPECT_FALSE(combos[1]->isEnabled()) << "no scene to pick while \"No change\"";
    Hand::click(choices[1], QPoint(choices[1]->width() * 3 / 4, choices[1]->height() / 2));
    ASSERT_TRUE(Hand::within([&] { return combos[1]->isEnabled(); }))
        << "\"Activate scene\" offers the scenes";
    const int on = combos[1]->findData(scene, Qt::UserRole + 1);
    ASSERT_GE(on, 0) << "the scene among the choices";
    Hand::chooseRow(combos[1], on);
    Hand::shot(toggleShot);
    Hand::press(wizard, "finishButton");
    ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == summary; }));
    EXPECT_EQ(summary->transformCard()->text(), QStringLiteral("Toggle"));
}

} // namespace InteractionsByHand
