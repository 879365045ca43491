// The station refusal as the application shows it: a modal box on the active
// window, through the warning sink that the shell installs.

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/tests/command_round_trip.h"

#include "lx_objects/station.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/tarnix_app/warning_box.h"

#include <QDir>
#include <QIcon>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

// Fills a project until no station fits, then asks for one more with the real box as the warning
// sink. The modal box holds up the call that raised it, so the script that reads and closes it is
// set up first, and what it noted is checked afterwards.
class StationCapacityBox : public OperationsTestSupport::ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        // Comes first because Qt widgets need a QApplication to exist.
        OperationsTestSupport::widgetApplication();
        ProjectOperationsDatabase::SetUp();
    }
};

} // namespace

TEST_F(StationCapacityBox, AFullProjectShowsTheBoxAndRefuses)
{
    // Measured, not assumed: with 3 places left the loop adds exactly 3.
    const quint64 room = remainingCapacity(Station::ARRAY_ID);
    ASSERT_GT(room, 0u);
    committed([&] {
        for (quint64 i = 0; i < room; ++i)
            addObject(Station::ARRAY_ID, new Station);
    });
    const WarningTextSink previous = setWarningSink(showWarningBox);
    AppTestSupport::ModalScript script;
    QString shot;
    // Starts as Warning so that the NoIcon check can pass only if a QMessageBox was really read.
    QMessageBox::Icon icon = QMessageBox::Warning;
    script.then([&](QWidget *box) {
        script.seen.push_back(AppTestSupport::describeModal(box));
        if (auto *message = qobject_cast<QMessageBox *>(box))
            icon = message->icon();
        shot = QDir::tempPath() + QStringLiteral("/orbisk_station_capacity_box.png");
        box->grab().save(shot);
        AppTestSupport::clickButton(box, QStringLiteral("OK"));
    });
    EXPECT_TRUE(confirmStationCapacity(0)) << "nothing asked for: no box";
    EXPECT_FALSE(confirmStationCapacity(1));
    // Put back before the ASSERT below, which could leave the test early.
    setWarningSink(previous);
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].text, "There is insufficient capacity to create these stations.");
    EXPECT_EQ(script.seen[0].informative, "You can only create 0 more stations in this project.");
    EXPECT_EQ(script.seen[0].buttons, QStringList({"OK"}));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_FALSE(shot.isEmpty());
}
