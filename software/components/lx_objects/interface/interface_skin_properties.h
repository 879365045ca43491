#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <map>
#include <memory>

class InStream;
class OutStream;

enum class SkinPropertyKind : qint32
{
    Int = 1,
    Double = 2,
    Bool = 3,
    String = 4,
    Colour = 5,
    Image = 6,
};

// One value of a skin. Colours are colour texts, images location texts and
// font families family names. Skins store every kind in the common body
// alone; the full body adds the editing range of int and double values.
class SkinProperty
{
public:
    static constexpr quint32 TYPE_CODE = 151;

    SkinProperty() = default;
    SkinProperty(const SkinProperty &) = default;
    SkinProperty &operator=(const SkinProperty &) = default;

    // The full body of the class.
    virtual void read(InStream &in);
    virtual void write(OutStream &out) const;
    virtual quint32 typeCode() const = 0;
    virtual ~SkinProperty() = default;
    virtual SkinPropertyKind getKind() const = 0;
    // Copies key, display name and value, and the range fields between two
    // properties of the same class; never the flag.
    virtual void assign(const SkinProperty &other);

    void readCommon(InStream &in);
    void writeCommon(OutStream &out) const;

    // Null for a kind outside 1 to 6.
    static std::unique_ptr<SkinProperty> create(qint32 kind);
    // create with the source's kind, then assign.
    static std::unique_ptr<SkinProperty> copyOf(const SkinProperty &source);

    QString key;
    QString displayName;
    QVariant value;
    bool flag = true;
};

class IntSkinProperty : public SkinProperty
{
public:
    static constexpr quint32 TYPE_CODE = 152;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    SkinPropertyKind getKind() const override { return SkinPropertyKind::Int; }
    void assign(const SkinProperty &other) override;

    QString units;
    qint32 minimum = 0;
    qint32 maximum = 99;
    QString extraText;
};

class DoubleSkinProperty : public SkinProperty
{
public:
    static constexpr quint32 TYPE_CODE = 153;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    SkinPropertyKind getKind() const override { return SkinPropertyKind::Double; }
    void assign(const SkinProperty &other) override;

    QString units;
    double minimum = 0;
    double maximum = 99.0;
    double step = 1.0;
};

template <SkinPropertyKind Kind, quint32 Code> class PlainSkinProperty : public SkinProperty
{
public:
    static constexpr quint32 TYPE_CODE = Code;
    quint32 typeCode() const override { return TYPE_CODE; }
    SkinPropertyKind getKind() const override { return Kind; }
};

class BoolSkinProperty : public PlainSkinProperty<SkinPropertyKind::Bool, 154>
{
};
class StringSkinProperty : public PlainSkinProperty<SkinPropertyKind::String, 155>
{
};
class ColourSkinProperty : public PlainSkinProperty<SkinPropertyKind::Colour, 156>
{
};
class ImageSkinProperty : public PlainSkinProperty<SkinPropertyKind::Image, 157>
{
};

// The default properties of one themed-object kind, ordered by key. A set
// registers itself under its kind for as long as it lives; a second set of
// one kind is a fatal error.
class SkinPropertySet
{
public:
    using Properties = std::map<QString, std::unique_ptr<SkinProperty>>;

    explicit SkinPropertySet(qint32 themeKind);
    ~SkinPropertySet();
    SkinPropertySet(const SkinPropertySet &) = delete;
    SkinPropertySet &operator=(const SkinPropertySet &) = delete;

    // Takes ownership; a key already present keeps its first property.
    void add(std::unique_ptr<SkinProperty> property);

    qint32 themeKind() const { return m_themeKind; }
    const Properties &properties() const { return m_properties; }
    const SkinProperty *find(const QString &key) const;

    // The registered set of a theme kind, or null; the six built-in sets
    // (kinds 1, 2, 3, 4, 6, 7) are built before the first lookup.
    static const SkinPropertySet *forKind(qint32 themeKind);
    static QString defaultFontFamily();

private:
    qint32 m_themeKind;
    Properties m_properties;
};
