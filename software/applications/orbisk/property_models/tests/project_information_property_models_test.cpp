// The locale and profile edit buffers: each change announced once, an
// unchanged value refused.

#include "orbisk/property_models/project_information_property_models.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ProjectProfilePropertyModel, StoresEachDifferingTextOnce)
{
    ProjectProfilePropertyModel model;
    EXPECT_EQ(model.properties(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(model.flags(1), AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    QSignalSpy changed(&model, &AbstractPropertyModel::valueChanged);
    EXPECT_TRUE(model.setValue(ProjectProfilePropertyModel::ProjectName, QStringLiteral("Lobby")));
    EXPECT_FALSE(model.setValue(ProjectProfilePropertyModel::ProjectName, QStringLiteral("Lobby")));
    EXPECT_FALSE(model.setValue(7, QStringLiteral("x")));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), "Lobby");

    changed.clear();
    model.setProfile(QStringLiteral("Lobby"), QStringLiteral("Ana"), QString());
    ASSERT_EQ(changed.count(), 1) << "only the author differs";
    EXPECT_EQ(changed.at(0).at(0).toInt(), int(ProjectProfilePropertyModel::Author));
    EXPECT_EQ(model.value(ProjectProfilePropertyModel::Author).toString(), "Ana");
    EXPECT_FALSE(model.value(3).isValid());
}

TEST(LocalePropertyModel, DefaultsAndChanges)
{
    LocalePropertyModel model;
    EXPECT_EQ(model.value(LocalePropertyModel::DateFormat).toString(), "dd/MM/yyyy");
    EXPECT_EQ(model.value(LocalePropertyModel::Use12HourClock), QVariant(false));
    QSignalSpy changed(&model, &AbstractPropertyModel::valueChanged);
    model.setLocale(true, QStringLiteral("dd/MM/yyyy"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), int(LocalePropertyModel::Use12HourClock));
    EXPECT_TRUE(model.setValue(LocalePropertyModel::DateFormat, QStringLiteral("MM/dd/yyyy")));
    EXPECT_FALSE(model.setValue(LocalePropertyModel::DateFormat, QStringLiteral("MM/dd/yyyy")));
    EXPECT_FALSE(model.setValue(2, true));
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
