/*
 * Declares the common base of the touch-panel controls and six concrete kinds with their stored
 * fields and starting values. Code holding an InterfaceControl can load, save, copy, theme and
 * render it without knowing the kind, because each kind overrides those methods. Copies are made
 * by clone, which relies on the base copy constructor to drop the object id, and duplicateForPage
 * builds on clone. Starting values matter for loading too: alignments and the picker colour keep
 * them when a file is too old to hold these fields.
 */
#pragma once

#include "lx_objects/interface/themed_interface_object.h"

#include "tarnix_core/archive/object_base.h"

#include <QRect>
#include <QString>
#include <QtGlobal>

class InStream;
class OutStream;

// These numbers are separate from the THEME_KIND constants. Button to Keypad agree in both, but
// Label is 5 here and 6 for themes, and Clock is 6 here and 7 for themes, so one must not be cast
// to the other.
enum class InterfaceControlKind : qint32
{
    Button = 1,
    Slider = 2,
    ColourPicker = 3,
    Keypad = 4,
    Label = 5,
    Clock = 6,
};

// A control placed on a touch-panel page. Apart from the name and the byte
// properties the usage index reads, the fields are only carried: every one
// must survive load, save, clone and duplication unchanged.
class InterfaceControl : public Archive::ObjectBase, public ThemedInterfaceObject
{
public:
    static constexpr quint32 TYPE_CODE = 137;
    // The kinds inherit this constant and do not redefine it, while each of them has its own
    // TYPE_CODE.
    static constexpr quint32 ARRAY_ID = 26;
    // Qt alignment flags: horizontally and vertically centred.
    static constexpr qint32 ALIGN_H_CENTRE = 4;
    static constexpr qint32 ALIGN_V_CENTRE = 128;

    // Declaring the copy constructor below suppresses the implicit default constructor, so it has
    // to be asked for.
    InterfaceControl() = default;
    // A copy belongs to no array.
    InterfaceControl(const InterfaceControl &o)
        : Archive::ObjectBase(o), ThemedInterfaceObject(o), ref(o.ref), rect(o.rect), name(o.name),
          text1(o.text1), text2(o.text2)
    {
        // Comes after the base copy, so the id is invalid whatever ObjectBase took over. The kinds
        // use their implicit copy constructors, which run this one and then copy their own fields.
        setObjectId(Archive::INVALID_OBJECT);
    }
    // Unlike the copy constructor, assignment does not reset the id here; what becomes of it is
    // left to ObjectBase.
    InterfaceControl &operator=(const InterfaceControl &) = default;

    // Made pure again so that a new kind cannot compile without its own type code.
    quint32 typeCode() const override = 0;
    // The narrower return type lets duplicateForPage return the result without a cast. The caller
    // owns the new object.
    InterfaceControl *clone() const override = 0;

    // A copy for another page: like clone, but holding none of the byte
    // properties, which the usage index keeps unique per configuration.
    virtual InterfaceControl *duplicateForPage() const { return clone(); }
    virtual InterfaceControlKind getKind() const = 0;
    virtual QString defaultName() const;
    // 255 for an id the kind does not have.
    virtual quint8 getByteProperty(int id) const;
    // The base version ignores the call; a kind with byte properties overrides this together with
    // getByteProperty and duplicateForPage.
    virtual void setByteProperty(int id, quint32 value);

    void applyTheme(const InterfaceTheme &, const InterfaceTheme *) override {}

    // A field added to this class must also go into the copy constructor's list and into
    // readCommon and writeCommon, or it is lost on copying or saving.
    quint32 ref = 0xFFFFFFFF;
    QRect rect;
    QString name;
    QString text1;
    QString text2;

protected:
    void readCommon(InStream &in);
    void writeCommon(OutStream &out) const;
};

// A button whose actionKind selects which of the three action parameters are stored. It has one
// byte property, with id 1.
class InterfaceButton : public InterfaceControl
{
public:
    static constexpr quint32 TYPE_CODE = 138;
    static constexpr qint32 THEME_KIND = 1;
    // The upper limit for actionParamA when a button of action kind 6 is read.
    static constexpr quint32 MAX_LEVEL = 100;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfaceButton *clone() const override { return new InterfaceButton(*this); }
    // Overridden because a plain clone would carry byteProperty1 over to the copy.
    InterfaceButton *duplicateForPage() const override;
    InterfaceControlKind getKind() const override { return InterfaceControlKind::Button; }
    quint8 getByteProperty(int id) const override;
    void setByteProperty(int id, quint32 value) override;
    void applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme) override;
    void accept(InterfaceRenderer &renderer) const override;

    quint32 buttonRef = 0xFFFFFFFF;
    quint8 buttonMode = 0;
    quint32 firstNumber = 500;
    quint32 secondNumber = 200;
    // Stored as one byte. Values without a case in read and write, such as the starting 0, are
    // stored without parameters.
    qint32 actionKind = 0;
    // Stored only for the action kinds that use them.
    quint32 actionParamA = 0;
    qint32 actionParamB = 0;
    quint32 actionParamC = 0;
    // 255 means that the property is not set, here and in the slider.
    quint8 byteProperty1 = 255;
    quint32 fontSize = 16;
    bool wordWrap = false;
    qint32 captionTextHorizontalAlignment = ALIGN_H_CENTRE;
    qint32 captionTextVerticalAlignment = ALIGN_V_CENTRE;
};

// A slider with a value range, units and a mode, and two byte properties with ids 2 and 3. It is
// the only kind with separate font sizes and alignments for caption and value.
class InterfaceSlider : public InterfaceControl
{
public:
    static constexpr quint32 TYPE_CODE = 139;
    static constexpr qint32 THEME_KIND = 2;
    // The values are written to files as a byte, so they must not be renumbered.
    enum ValueMode : qint32
    {
        FreeRange = 0,
        ByteRange = 1,
        Percent = 2,
    };

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfaceSlider *clone() const override { return new InterfaceSlider(*this); }
    InterfaceSlider *duplicateForPage() const override;
    InterfaceControlKind getKind() const override { return InterfaceControlKind::Slider; }
    quint8 getByteProperty(int id) const override;
    void setByteProperty(int id, quint32 value) override;
    void applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme) override;
    void accept(InterfaceRenderer &renderer) const override;

    bool sliderFlag = false;
    // The mode, units and range start out in agreement: Percent, "%" and 0 to 100. Code that
    // changes one of them has to keep the others in step.
    qint32 valueMode = Percent;
    QString units = QStringLiteral("%");
    qint32 minimum = 0;
    qint32 maximum = 100;
    qint32 sliderValue = 0;
    // Files too old to store this byte load it as 0 and not as this starting value.
    quint8 sliderByte = 255;
    quint8 byteProperty2 = 255;
    quint8 byteProperty3 = 255;
    quint32 captionFontSize = 11;
    quint32 valueFontSize = 11;
    bool wordWrap = false;
    double handleSize = 0.2;
    quint32 spacing = 6;
    qint32 captionTextHorizontalAlignment = ALIGN_H_CENTRE;
    qint32 captionTextVerticalAlignment = ALIGN_V_CENTRE;
    qint32 valueTextHorizontalAlignment = ALIGN_H_CENTRE;
    qint32 valueTextVerticalAlignment = ALIGN_V_CENTRE;
};

// A colour picker has no byte properties, so the inherited duplicateForPage, a plain clone, is
// enough; the same goes for the keypad, label and clock.
class InterfaceColourPicker : public InterfaceControl
{
public:
    static constexpr quint32 TYPE_CODE = 140;
    static constexpr qint32 THEME_KIND = 3;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfaceColourPicker *clone() const override { return new InterfaceColourPicker(*this); }
    InterfaceControlKind getKind() const override { return InterfaceControlKind::ColourPicker; }
    void applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme) override;
    void accept(InterfaceRenderer &renderer) const override;

    QString pickerText;
    QString colour = QStringLiteral("#ffffff");
    quint32 captionFontSize = 11;
    bool wordWrap = false;
    quint32 spacing = 6;
    qint32 captionTextHorizontalAlignment = ALIGN_H_CENTRE;
    qint32 captionTextVerticalAlignment = ALIGN_V_CENTRE;
};

// A keypad with separate theme-controlled text styles for its display and its buttons.
class InterfaceKeypad : public InterfaceControl
{
public:
    static constexpr quint32 TYPE_CODE = 141;
    static constexpr qint32 THEME_KIND = 4;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfaceKeypad *clone() const override { return new InterfaceKeypad(*this); }
    InterfaceControlKind getKind() const override { return InterfaceControlKind::Keypad; }
    void applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme) override;
    void accept(InterfaceRenderer &renderer) const override;

    qint32 keypadNumber = 4;
    bool keypadFlag = true;
    // Both styles are written as one byte each, so they must stay within 0 to 255.
    qint32 displayTextStyle = 0;
    qint32 buttonTextStyle = 0;
    qint32 captionTextHorizontalAlignment = ALIGN_H_CENTRE;
    qint32 captionTextVerticalAlignment = ALIGN_V_CENTRE;
};

class InterfaceLabel : public InterfaceControl
{
public:
    static constexpr quint32 TYPE_CODE = 142;
    // The theme's number for labels, where InterfaceControlKind has 5.
    static constexpr qint32 THEME_KIND = 6;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfaceLabel *clone() const override { return new InterfaceLabel(*this); }
    InterfaceControlKind getKind() const override { return InterfaceControlKind::Label; }
    void applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme) override;
    void accept(InterfaceRenderer &renderer) const override;

    quint32 fontSize = 16;
    bool wordWrap = false;
    qint32 captionTextHorizontalAlignment = ALIGN_H_CENTRE;
    qint32 captionTextVerticalAlignment = ALIGN_V_CENTRE;
};

class InterfaceClock : public InterfaceControl
{
public:
    static constexpr quint32 TYPE_CODE = 143;
    // The theme's number for clocks, where InterfaceControlKind has 6; applyTheme passes this one.
    static constexpr qint32 THEME_KIND = 7;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfaceClock *clone() const override { return new InterfaceClock(*this); }
    InterfaceControlKind getKind() const override { return InterfaceControlKind::Clock; }
    void applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme) override;
    void accept(InterfaceRenderer &renderer) const override;

    quint32 clockValue = 0;
    quint32 captionFontSize = 11;
    quint32 spacing = 6;
    qint32 captionTextHorizontalAlignment = ALIGN_H_CENTRE;
    qint32 captionTextVerticalAlignment = ALIGN_V_CENTRE;
};
