/*
 * Declares the universe list model together with the value type it hands to sorting. The model
 * answers SortRole with a UniverseSortElement wrapped in a QVariant, which is why that type has
 * both comparison operators and a metatype declaration. The same holds for the driver kind, which
 * travels through KindRole.
 */
#pragma once

#include "lx_objects/universe.h"

#include "tarnix_core/models/archive_object_model.h"
#include "tarnix_core/models/model_helper.h"

#include <QMetaType>

#include <set>

class PatchCache;

using OutputDriverType = UniverseKey::Kind;
Q_DECLARE_METATYPE(OutputDriverType)

// Sorts universes by a device name where the address has one, else by the
// number; those without a name come first.
struct UniverseSortElement
{
    QString text;
    int value = 0;

    // An element with a text compares by text alone, so with equal texts neither is smaller,
    // whatever the values. Without texts, 3 comes before 7; value 900 without a text still comes
    // before value 1 with one.
    bool operator<(const UniverseSortElement &b) const
    {
        if (!text.isEmpty())
            return !b.text.isEmpty() && text < b.text;
        return !b.text.isEmpty() || value < b.value;
    }
    bool operator==(const UniverseSortElement &b) const { return text == b.text && value == b.value; }
};
Q_DECLARE_METATYPE(UniverseSortElement)

// The project's universes with their addresses in the forms the lists and
// their sorting need.
class UniverseModel : public ArchiveObjectModel, public ModelHelper
{
    Q_OBJECT
public:
    // The values lie above Qt::UserRole, which is 256, and so clear of Qt's own roles.
    enum Roles
    {
        AddressKeyRole = 258,
        DisplayAddressRole = 259,
        ControllerRole = 260,
        KindRole = 261,
        ArtNetNetRole = 262,
        ArtNetSubNetRole = 263,
        ReferencedObjectRole = 264,
        SortRole = 265,
        UsedChannelsRole = 266,
    };

    UniverseModel(PatchCache &patchCache, int nameOption);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) override;

    void reload();
    void clear() { clearEntries(); }
    void onUniversesChanged(const Archive::ArrayChangeSignal &changes);
    void onPatchChanged();

    // Static, so it can be handed over as a plain function pointer.
    static bool keyChanged(const Archive::ObjectPtr<Archive::ObjectBase> &oldObject,
                           const Archive::ObjectPtr<Archive::ObjectBase> &newObject);

private:
    QVariant addressRole(const Universe &universe, int role) const;
    UniverseSortElement sortElement(const Universe &universe) const;

    int m_nameOption;
    // Not owned; data asks it for counts, so it has to outlive the model.
    PatchCache &m_patchCache;
};
