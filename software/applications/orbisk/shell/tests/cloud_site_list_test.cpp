// The account's sites as the site page lists them: fetched from the service
// stub on this run's loopback, shown in a list view and picked with the mouse.
#include "cloud_test_support.h"

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_records.h"
#include "orbisk/models/cloud_site_model.h"

#include <QDir>
#include <QJsonDocument>
#include <QListView>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A list view that can tell where its check boxes are. It has to be a subclass because
// viewOptions() is protected in QListView, and asking the style keeps the clicks right whatever
// the platform's look and spacing.
class SiteList : public QListView
{
public:
    // Where a person clicks to tick a row.
    QPoint checkBoxOf(int row)
    {
        QStyleOptionViewItem option = viewOptions();
        // visualRect gives viewport coordinates, so the resulting point is meant for a click on
        // the viewport and not on the view itself.
        option.rect = visualRect(model()->index(row, 0));
        // Without this feature the style lays the row out with no check box, and the rectangle it
        // returns would be no place to click.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this).center();
    }
};

// Returns the names of the ticked rows in row order. A list is used so that two ticks, or none,
// show up in a comparison as clearly as the wrong one.
QStringList checkedNames(const QAbstractItemModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            out << index.data().toString();
    }
    return out;
}

} // namespace

// Follows a stored site id from the login through the fetched listing into the model and the view,
// then picks other sites by clicking their boxes.
TEST(CloudSiteList, TheStoredSiteIsTickedAndAClickPicksAnother)
{
    // The names are chosen to test the sorting: a plain text comparison would put "Harbour 10"
    // before "harbour 2", while the list must ignore case and compare the numbers by value.
    const QJsonObject sites = QJsonDocument::fromJson(R"({"data":[
        {"id":"site-1","type":"projects","attributes":{"name":"Harbour 10"}},
        {"id":"site-2","type":"projects","attributes":{"name":"harbour 2"}},
        {"id":"site-3","type":"projects","attributes":{"name":"Atrium"}}]})")
                                  .object();
    CloudTest::CloudFront front({{"GET /users/user-7/projects", QJsonObject{{"status", 200}, {"body", sites}}}});
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();

    CloudConnection connection;
    connection.setOriginDomain(CloudTest::PORTAL);
    // The test certificate names the loopback address: no name lookup here.
    connection.setApiHost(QStringLiteral("127.0.0.1"));
    bool done = false;
    // The returned object is held in a variable until the answer is in, as dropping it would
    // abandon the request.
    auto login = connection.login(QStringLiteral("plain@example.test"), QStringLiteral("correct horse"));
    login->callback = [&](Cloud::LoginState, const QString &) { done = true; };
    ASSERT_TRUE(CloudTest::waitFor([&] { return done; })) << front.log().join('\n').toStdString();
    ASSERT_TRUE(connection.isConnected());
    // The project remembers the site's id only.
    connection.setSiteId(QStringLiteral("site-2"));

    std::vector<Cloud::Site> fetched;
    // Success is reported as an empty error text, so the variable starts with a text that no
    // answer is expected to carry. The wait then ends on success and on failure alike.
    QString error = QStringLiteral("none yet");
    auto listing = connection.fetchSites();
    listing->callback = [&](const std::vector<Cloud::Site> &value, const QString &text) {
        fetched = value;
        error = text;
    };
    ASSERT_TRUE(CloudTest::waitFor([&] { return error != QLatin1String("none yet"); }));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(connection.siteName(), QStringLiteral("harbour 2")) << "the listing names the stored site";

    CloudSiteModel model;
    std::vector<CloudSiteModel::Site> rows;
    for (const Cloud::Site &site : fetched)
        rows.emplace_back(site.id, site.name);
    model.setSites(rows);
    // The spy is created after this call, so it counts only changes made by clicks and not this
    // first setting.
    model.setCurrentSite(connection.siteId());
    QSignalSpy picked(&model, &CloudSiteModel::currentSiteChanged);

    SiteList view;
    view.setModel(&model);
    view.resize(260, 120);
    view.show();
    // The window must be on screen before it is clicked or grabbed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row, 0).data().toString();
    EXPECT_EQ(shown, QStringList({"Atrium", "harbour 2", "Harbour 10"}));
    EXPECT_EQ(checkedNames(model), QStringList{"harbour 2"});
    // Taken with the tick on row 1. The last click leaves it on row 0, so the final picture must
    // differ.
    const QImage before = view.grab().toImage();
    before.save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QStringLiteral("cloud_site_list.png")));

    // The clicks follow on from one another. Row 2 is ticked, then the same click clears it and
    // leaves no current site, and the third starts from that empty choice.
    const struct
    {
        const char *what;
        int row;
        QStringList checked;
        QString current;
    } clicks[] = {
        {"another site", 2, {"Harbour 10"}, "site-1"},
        {"the ticked site again", 2, {}, ""},
        {"a site after none", 0, {"Atrium"}, "site-3"},
    };
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.what);
        picked.clear();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.checkBoxOf(click.row));
        EXPECT_EQ(checkedNames(model), click.checked);
        EXPECT_EQ(model.currentSite(), click.current);
        // Each click must emit exactly once, even when the tick moves from one row to another. The
        // size is asserted because the first entry is read next.
        ASSERT_EQ(picked.size(), 1);
        EXPECT_EQ(picked.at(0).at(0).toString(), click.current);
    }
    EXPECT_NE(view.grab().toImage(), before) << "the tick moved on screen";
}
