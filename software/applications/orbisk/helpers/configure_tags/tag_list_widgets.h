#pragma once

// The Tags area of the kinds whose tags are edited one by one on the tag
// page: the tag list, whose requests are passed on to the wizard.

#include "orbisk/helpers/configure_tags/configure_tag_set_widget.h"

class TagListWidget;

class TagListTagsWidget : public ConfigureTagSetWidget
{
    Q_OBJECT

public:
    void setTagSet(Archive::ObjectId id) override;
    void loadTagSet(Archive::ObjectId) override {}
    void retranslateUi() override;

    TagListWidget *tagList() const { return m_list; }

signals:
    void createNewTag();
    void editTag(Archive::ObjectId tagId);

protected:
    TagListTagsWidget(LumekAppEngine *engine, bool addRemove, QWidget *parent);
    // The line above the list; none by default.
    virtual QString description() const { return QString(); }

private:
    TagListWidget *m_list;
};

class CustomTagsWidget : public TagListTagsWidget
{
    Q_OBJECT
public:
    explicit CustomTagsWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    TagSet::Type tagSetKind() const override { return TagSet::Custom; }

    LumekAppEngine *appEngine;
};

class TwentyFourHourRhythmTagsWidget : public TagListTagsWidget
{
    Q_OBJECT
public:
    explicit TwentyFourHourRhythmTagsWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    TagSet::Type tagSetKind() const override { return TagSet::TwentyFourHourRhythm; }

protected:
    QString description() const override;
};

class SeasonTagsWidget : public TagListTagsWidget
{
    Q_OBJECT
public:
    explicit SeasonTagsWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    TagSet::Type tagSetKind() const override { return TagSet::Season; }

protected:
    QString description() const override;
};

// The dial's positions are fixed: its tags are never added or deleted.
class RotaryDialTagsWidget : public TagListTagsWidget
{
    Q_OBJECT
public:
    explicit RotaryDialTagsWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    TagSet::Type tagSetKind() const override { return TagSet::RotaryDial; }
};

// Refuses a commit until every weekday belongs to one of the tags.
class TypeOfDayTagsWidget : public TagListTagsWidget
{
    Q_OBJECT
public:
    explicit TypeOfDayTagsWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    TagSet::Type tagSetKind() const override { return TagSet::TypeOfDay; }

    void setTagSet(Archive::ObjectId id) override;
    bool validateForCommit() override;
    QPair<QString, QString> validationMessage() const override;

    quint8 assignedDays = 0;

protected:
    QString description() const override;

private:
    void recomputeAssignedDays();

    LumekAppEngine *appEngine;
};
