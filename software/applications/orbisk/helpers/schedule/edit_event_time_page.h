#pragma once

// When one scheduled event starts, ends and recurs; its own undo scope makes
// the changes made while it is current one unit.

#include "orbisk/widgets/util/helper/helper_page.h"

#include "tarnix_core/archive/object_base.h"

#include <QDate>

class LumekAppEngine;

class EditEventTimePage : public HelperPage
{
public:
    EditEventTimePage(QWidget *wizard, LumekAppEngine *engine);
    ~EditEventTimePage() override;

    void loadEvent(Archive::ObjectId eventId, quint8 tagSetKind, const QDate &occurrenceDate);
    void refresh();
    void focusEditor(int which);

    Archive::ObjectId eventId() const { return m_eventId; }
    quint8 tagSetKind() const { return m_tagSetKind; }
    QDate occurrenceDate() const { return m_occurrenceDate; }
    int focusedEditor() const { return m_focused; }
    int refreshCount() const { return m_refreshes; }

private:
    Archive::ObjectId m_eventId = Archive::INVALID_OBJECT;
    quint8 m_tagSetKind = 255;
    QDate m_occurrenceDate;
    int m_focused = -1;
    int m_refreshes = 0;
};
