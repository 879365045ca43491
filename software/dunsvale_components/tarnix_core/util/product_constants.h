#pragma once

#include <QString>
#include <QStringList>

// The product's names, its project file extension and its firmware images;
// the crash tools share them.
extern const QString ProductName;
extern const QString ProductFullName;
extern const QString ProjectFileExtension;
extern const QString OrganisationName;
extern const QString BrandName;
extern const QString OtherProductFullName;
extern const QString VardelEditionName;
extern const QString HadrelEditionName;
extern const QString ControllerFirmwarePath;
extern const QString TouchPanelFirmwarePath;

// The display name of an edition number of the application or of a project
// file: "unknown" for a number that names no edition.
QString editionName(int edition);

// The file-name patterns of importable media, lower case, in the order the
// import dialog lists them.
const QStringList &mediaFilePatterns();

// The name of a product code: the same table.
inline QString productName(quint8 code)
{
    return editionName(code);
}
