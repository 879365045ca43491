#pragma once

#include <QString>
#include <QtGlobal>

class GuiFeatures;

// What differs between the editions of the application: its number, and the
// features a project of the edition starts with.
class FlavourDefinition
{
public:
    virtual ~FlavourDefinition() = default;
    virtual quint8 edition() const = 0;
    // Sets up the features a new project of this edition gets.
    virtual void configureFeatures(GuiFeatures &features) const;

    QString editionName() const;
    // Adds the edition's features at misc slot 2 unless the committed view
    // holds a GuiFeatures there; inside the caller's edit transaction.
    void projectDefaults(quint32 dbId) const;
};
