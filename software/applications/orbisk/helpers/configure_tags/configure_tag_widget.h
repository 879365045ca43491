/*
 * Gives the editors of a single tag a common base and derives one editor for each kind of set it
 * serves. The base owns the name and number components and the id of the loaded tag; its loadTag
 * accepts a tag only if the owning set has the type that the subclass reports. The subclass then
 * binds its controls in setTag and re-reads the archive in refresh, while the base calls its
 * retranslateUi on a language change.
 */
#pragma once

// The editors of one tag, one per kind of tag set whose tags are edited one
// by one. Every change is a command at once; the editors never write the
// archive themselves.

#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/object_base.h"

#include <QWidget>

#include <array>
#include <map>
#include <memory>

class AstroOrActualTimeComponent;
class DayCheckBoxWidget;
class DayMonthWidget;
class LumekAppEngine;
class QLabel;
class QPushButton;
class TagNameComponent;
class TagNumberComponent;

class ConfigureTagWidget : public QWidget
{
public:
    explicit ConfigureTagWidget(QWidget *parent = nullptr);
    // Defined in the .cpp, where the component types are complete. A defaulted destructor here
    // would not compile, as unique_ptr can't delete a type that is only declared.
    ~ConfigureTagWidget() override;

    virtual TagSet::Type tagSetType() const = 0;
    virtual void retranslateUi() = 0;
    // Checks nothing and leaves tagId as it is, so switch tags through loadTag; otherwise edits
    // would go to the tag loaded before.
    virtual void setTag(Archive::ObjectId id) = 0;
    virtual void refresh(Archive::ObjectId id) = 0;

    // Only a tag of this editor's kind, in a tag set that exists.
    void loadTag(Archive::ObjectId id);
    // Until a loadTag has succeeded, this passes INVALID_OBJECT on to refresh.
    void refreshCurrent() { refresh(tagId); }

    Archive::ObjectId tagId = Archive::INVALID_OBJECT;

    TagNameComponent *nameComponent() const { return m_name.get(); }
    TagNumberComponent *numberComponent() const { return m_number.get(); }

protected:
    void changeEvent(QEvent *event) override;
    // The name rule: an unnamed tag shows its default name as placeholder.
    void refreshName(Archive::ObjectId id);
    // The binding rule, with the number bound to the tag's set.
    void bindNameAndNumber(Archive::ObjectId id);
    void refreshNumber(Archive::ObjectId id);
    // The name editor takes the focus with its text selected.
    void focusName();

    std::unique_ptr<TagNameComponent> m_name;
    std::unique_ptr<TagNumberComponent> m_number;
};

class CustomTagWidget : public ConfigureTagWidget
{
    Q_OBJECT

public:
    explicit CustomTagWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    TagSet::Type tagSetType() const override { return TagSet::Custom; }
    void retranslateUi() override;
    void setTag(Archive::ObjectId id) override;
    void refresh(Archive::ObjectId id) override;

    QPushButton *defaultButton() const { return m_defaultButton; }
    QLabel *defaultLabel() const { return m_defaultLabel; }

signals:
    // The editor does not change the default itself; a listener has to do that and then refresh
    // the editor to swap button and label.
    void setAsDefault();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void updateDefaultLabel();

    // The name last put into the label; refresh compares against it to rebuild the sentence only
    // on a change.
    QString m_displayName;
    // A plain pointer, as Qt's parent owns the button and the label once they are in the layout.
    QPushButton *m_defaultButton;
    QLabel *m_defaultLabel;
    LumekAppEngine *m_engine;
};

class AstroOrActualTagWidget : public ConfigureTagWidget
{
public:
    explicit AstroOrActualTagWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~AstroOrActualTagWidget() override;

    TagSet::Type tagSetType() const override { return TagSet::TwentyFourHourRhythm; }
    void retranslateUi() override;
    void setTag(Archive::ObjectId id) override;
    void refresh(Archive::ObjectId id) override;

    AstroOrActualTimeComponent *timeComponent() const { return m_time.get(); }

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    std::unique_ptr<AstroOrActualTimeComponent> m_time;
};

class DaysOfWeekTagWidget : public ConfigureTagWidget
{
public:
    explicit DaysOfWeekTagWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    TagSet::Type tagSetType() const override { return TagSet::TypeOfDay; }
    void retranslateUi() override;
    void setTag(Archive::ObjectId id) override;
    void refresh(Archive::ObjectId id) override;

    // In the locale's week order.
    const std::array<DayCheckBoxWidget *, 7> &dayBoxes() const { return m_dayBoxes; }
    QLabel *questionLabel() const { return m_question; }

private:
    void onDayToggled(quint8 day, bool checked);

    // Go by a box's day, not its index: index 0 is Sunday only where the week starts on Sunday.
    std::array<DayCheckBoxWidget *, 7> m_dayBoxes{};
    QLabel *m_question;
    // The other tag that held each day when setTag ran, or INVALID_OBJECT. refresh does not touch
    // it, so it outlasts the edits made since.
    std::map<quint8, Archive::ObjectId> m_previousDayOwners;
    LumekAppEngine *m_engine;
};

class AnnualEventTagWidget : public ConfigureTagWidget
{
public:
    explicit AnnualEventTagWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    TagSet::Type tagSetType() const override { return TagSet::Season; }
    void retranslateUi() override;
    void setTag(Archive::ObjectId id) override;
    void refresh(Archive::ObjectId id) override;

    DayMonthWidget *dateWidget() const { return m_date; }
    QLabel *questionLabel() const { return m_question; }

private:
    // The month is zero-based.
    void onDateChanged(int day, int month);

    QLabel *m_question;
    DayMonthWidget *m_date;
    LumekAppEngine *m_engine;
};

class RotaryDialTagWidget : public ConfigureTagWidget
{
public:
    explicit RotaryDialTagWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    TagSet::Type tagSetType() const override { return TagSet::RotaryDial; }
    void retranslateUi() override;
    void setTag(Archive::ObjectId id) override;
    void refresh(Archive::ObjectId id) override;

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    LumekAppEngine *m_engine;
};
