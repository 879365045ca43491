#pragma once

// The touch station wizard's working copy of the stations' pages: per-space
// station pages and options, project pages and names, the welcome page and
// the first page, written to the stations in one edit when it finishes.

#include "orbisk/helpers/touch_station/touch_page_types.h"

#include "tarnix_core/util/bitvector.h"

#include <QList>
#include <QObject>

#include <map>
#include <set>

class ChildSpaceFilterModel;
class EditableTagSetFilterModel;
class LumekAppEngine;
class ProjectPageTemplatesModel;
class TouchStationSpaceModel;

class PageModelCoordinator : public QObject
{
    Q_OBJECT
public:
    PageModelCoordinator(const bitvector &stationIds, LumekAppEngine *engine, QObject *parent = nullptr);
    ~PageModelCoordinator() override;

    void setStations(const bitvector &stationIds);
    const bitvector &stations() const { return m_stationIds; }

    std::set<Touch::PageTemplateType> spacePages(quint32 space) const;
    // An entry for each station page kind, 0 where the page is off.
    std::map<Touch::PageTemplateType, quint32> spacePageOptions(quint32 space) const;
    bool setSpacePagesEnabled(const bitvector &spaces, Touch::PageTemplateType type, bool enable);
    bool setSpacePageEnabled(quint32 space, Touch::PageTemplateType type, bool enable);
    bool setSpacePagesOption(const bitvector &spaces, Touch::PageTemplateType type, int option, bool on);
    bool setSpacePageOption(quint32 space, Touch::PageTemplateType type, int option, bool on);
    bool setWelcomePageSettings(const WelcomePageSettings &settings);

    void updateProjectPages();
    PageSet &applyEditedPageSet();
    void revertEditedPageSet();
    // False, with nothing written, when the edit failed; the error went to
    // the application's error handlers.
    bool commit();
    void updatePalette();

    TouchStationSpaceModel *spaceModel() const { return m_spaceModel; }
    ChildSpaceFilterModel *childSpaceFilter() const { return m_childSpaces; }
    EditableTagSetFilterModel *tagSetFilter() const { return m_tagSets; }
    ProjectPageTemplatesModel *templatesModel() const { return m_templates; }
    PageSet &editedPageSet() { return m_edited; }
    const PageSet &editedPageSet() const { return m_edited; }
    const QList<PageSet> &pageSets() const { return m_pageSets; }
    // Whether the stations lie in one space, so the space pages can be edited.
    bool hasCommonSpace() const;

signals:
    void spacePagesChanged(const bitvector &spaceIds);
    void welcomePageOptionsChanged(const WelcomePageSettings &welcomePageSettings);

private:
    void loadFromFirstStation();
    void updateSpaceFilterRoot();

    bitvector m_stationIds;
    LumekAppEngine *m_engine;
    TouchStationSpaceModel *m_spaceModel;
    ChildSpaceFilterModel *m_childSpaces;
    EditableTagSetFilterModel *m_tagSets;
    ProjectPageTemplatesModel *m_templates;
    QList<PageSet> m_pageSets;
    PageSet m_edited;
};
