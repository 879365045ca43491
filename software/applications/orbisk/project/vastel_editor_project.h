#pragma once

#include "lx_engine/programming/timeline_rebuild.h"
#include "orbisk/project/vastel_base_project.h"

#include <map>
#include <memory>
#include <vector>

// A project opened in the editor: its database marker dates the working
// folder, and it keeps what the timeline check found at open until the
// application engine takes it.
class VastelEditorProject : public VastelBaseProject
{
public:
    struct InitialisationData
    {
        VastelOperations::PendingRebuild pendingRebuild;
        // Per timeline ObjectId and element row, the target keys the check removed.
        std::map<quint32, std::map<quint32, std::vector<quint64>>> removedTargets;
    };

    VastelEditorProject(bool keepFolder, uint32_t maxFolders);

    QDateTime lastModified(const QString &folder) const override;

    // Replaces any record held before.
    void setInitialisationData(std::unique_ptr<InitialisationData> data) { m_initialisationData = std::move(data); }
    std::unique_ptr<InitialisationData> takeInitialisationData() { return std::move(m_initialisationData); }
    const InitialisationData *initialisationData() const { return m_initialisationData.get(); }

    // Set by the application whenever the framework reports the project as
    // modified or saved.
    bool modifiedFlag() const { return m_modifiedFlag; }
    void setModifiedFlag(bool modified) { m_modifiedFlag = modified; }

private:
    std::unique_ptr<InitialisationData> m_initialisationData;
    bool m_modifiedFlag = false;
};
