#pragma once

// The widget application of the test executable, a project with one
// timeline and a pixel matrix, and a recorder of what the timeline element
// commands tell their row model.

#include "lx_gui/widgets/timeline_el_command.h"

#include "lx_gui/tests/command_round_trip.h"

#include "lx_objects/pixel_matrix.h"

#include "tarnix_core/archive/typed_access.h"

#include <QStringList>

namespace WidgetsTestSupport {

inline QApplication &application()
{
    return OperationsTestSupport::widgetApplication();
}

// The standard project with a pixel matrix and a timeline of three numbers.
class TimelineProject : public OperationsTestSupport::CommandDatabase
{
protected:
    void SetUp() override
    {
        application();
        CommandDatabase::SetUp();
        committed([&] {
            matrixId = Archive::addNewObject<PixelMatrix>(db)->objectId();
            auto *timeline = new Timeline;
            timeline->setLength(60000);
            for (int i = 0; i < 3; ++i)
                rows.push_back(timeline->allocateRowId());
            timelineId = addObject(Timeline::ARRAY_ID, timeline);
        });
        buildIndex();
    }

    // Content of the kind whose effect is rendered into a frame array.
    TimelineEl effect(qint32 kind = 207) const
    {
        TimelineEl content;
        content.setKind(kind);
        content.targets = {FixOrGroupKey(4, quint16(matrixId))};
        return content;
    }

    Archive::ObjectId matrixId = Archive::INVALID_OBJECT;
    Archive::ObjectId timelineId = Archive::INVALID_OBJECT;
    std::vector<quint32> rows;
};

// Each call as one line: "removed 3: 1 4", "inserted 3: 2 keep".
class EditCallbackRecorder : public TimelineElEditCallbackInterface
{
public:
    void setEditInProgress(bool inProgress) override
    {
        calls << (inProgress ? QStringLiteral("begin") : QStringLiteral("end"));
    }
    void startTimesChanged(quint32 timeline, const std::vector<quint32> &elements) override
    {
        record("starts", timeline, elements);
    }
    void elementsMoved(quint32 timeline, const std::vector<quint32> &elements, qint32 earliestStart) override
    {
        record("moved", timeline, elements, QStringLiteral(" from %1").arg(earliestStart));
    }
    void endTimesChanged(quint32 timeline, const std::vector<quint32> &elements) override
    {
        record("ends", timeline, elements);
    }
    void fadeOrReleaseChanged(quint32 timeline, const std::vector<quint32> &elements) override
    {
        record("fades", timeline, elements);
    }
    void elementsInserted(quint32 timeline, const std::vector<quint32> &elements, bool keepSelection) override
    {
        record("inserted", timeline, elements,
               keepSelection ? QStringLiteral(" keep") : QStringLiteral(" select"));
    }
    void elementsRemoved(quint32 timeline, const std::vector<quint32> &elements) override
    {
        record("removed", timeline, elements);
    }
    void contentsChanged(quint32 timeline, const std::vector<quint32> &elements) override
    {
        record("contents", timeline, elements);
    }

    // The calls without the begin and end of each edit.
    QStringList changes() const
    {
        QStringList result;
        for (const QString &call : calls) {
            if (call != QLatin1String("begin") && call != QLatin1String("end"))
                result << call;
        }
        return result;
    }

    QStringList calls;

private:
    void record(const char *what, quint32 timeline, const std::vector<quint32> &elements,
                const QString &suffix = QString())
    {
        QString line = QStringLiteral("%1 %2:").arg(QLatin1String(what)).arg(timeline);
        for (const quint32 element : elements)
            line += QStringLiteral(" %1").arg(element);
        calls << line + suffix;
    }
};

} // namespace WidgetsTestSupport
