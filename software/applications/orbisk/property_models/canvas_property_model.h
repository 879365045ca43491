#pragma once

// The plan canvas as nine properties: the unit, the size, the background
// colour and the grid. The base keeps the values itself (a project need not
// exist yet); the project model reads layout 0 and turns each edit into a
// command.

#include "tarnix_widgets/property/abstract_property_model.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/length_strategy.h"

#include <QSize>

#include <memory>

class ArchiveCommand;
class Layout;
class LumekAppEngine;
class ProjectProperties;
class QAction;

// Takes the open project's canvas size (empty with none open) into held;
// true when it differs, for the pages whose place fields reach that far.
bool takeCanvasSize(QSize &held);

// A unit as the canvas models carry it (their value 0), or as a number.
Tarnix::LengthUnit lengthUnitOf(const QVariant &value);

class CanvasPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property {
        Units = 0,
        Width = 1,
        Height = 2,
        Size = 3,
        BackgroundColour = 4,
        ShowGrid = 5,
        GridColour = 6,
        GridSpacing = 7,
        GridSubdivisions = 8
    };
    enum Action { FitToBackgroundAction = 0 };

    explicit CanvasPropertyModel(QObject *parent = nullptr);
    ~CanvasPropertyModel() override;

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    bool offsetValue(int32_t, const QVariant &) override { return false; }
    Flags flags(int32_t id) const override;
    QAction *action(int32_t id) const override;
    std::vector<int32_t> properties() const override;
    void retranslateActions() override;

    virtual std::shared_ptr<Tarnix::LengthStrategy> lengthStrategy() const = 0;
    virtual bool setUnits(Tarnix::LengthUnit units);
    virtual bool setWidth(int width);
    virtual bool setHeight(int height);
    virtual bool setSize(const QSize &size);
    virtual bool setBackgroundColour(unsigned int argb);
    virtual bool setShowGrid(bool show);
    virtual bool setGridColour(unsigned int argb);
    virtual bool setGridSpacing(unsigned int spacing);
    virtual bool setGridSubdivisions(unsigned int subdivisions);
    virtual bool fitToBackground() = 0;

protected:
    // Store-and-signal steps that both the base setters and the project
    // model's refresh use.
    bool storeUnits(Tarnix::LengthUnit units);
    bool storeSize(const QSize &size);
    bool storeBackgroundColour(unsigned int argb);
    bool storeShowGrid(bool show);
    bool storeGridColour(unsigned int argb);
    bool storeGridSpacing(unsigned int spacing);
    bool storeGridSubdivisions(unsigned int subdivisions);
    QAction *fitAction() const { return m_fitAction; }

private:
    Tarnix::LengthUnit m_units = Tarnix::UnitNone;
    QSize m_size{8000, 6000};
    unsigned int m_backgroundColour = 0;
    bool m_showGrid = false;
    unsigned int m_gridColour = 0;
    unsigned int m_gridSpacing = 100;
    unsigned int m_gridSubdivisions = 0;
    QAction *m_fitAction = nullptr;
};

class ProjectCanvasPropertyModel : public CanvasPropertyModel
{
    Q_OBJECT
public:
    enum Action { ShowGridAction = 1 };

    explicit ProjectCanvasPropertyModel(LumekAppEngine *engine, QObject *parent = nullptr);
    ~ProjectCanvasPropertyModel() override;

    QAction *action(int32_t id) const override;
    void retranslateActions() override;
    std::shared_ptr<Tarnix::LengthStrategy> lengthStrategy() const override;

    bool setUnits(Tarnix::LengthUnit units) override;
    bool setWidth(int width) override;
    bool setHeight(int height) override;
    bool setSize(const QSize &size) override;
    bool setBackgroundColour(unsigned int argb) override;
    bool setShowGrid(bool show) override;
    bool setGridColour(unsigned int argb) override;
    bool setGridSpacing(unsigned int spacing) override;
    bool setGridSubdivisions(unsigned int subdivisions) override;
    bool fitToBackground() override;

    void refreshIcons();
    void refresh();
    void refreshLayout();
    void refreshUnits(const ProjectProperties *properties);
    void releaseLayout();
    bool holdsLayout() const { return bool(m_layout); }

    // Widens the size to the content placed directly in the layout's root
    // space, so the canvas never cuts off what it holds.
    void contentExtent(Archive::ObjectId layout, QSize &size) const;

private:
    void readLayout();
    bool push(std::unique_ptr<ArchiveCommand> command);

    LumekAppEngine *m_engine;
    Archive::ObjectPtr<Layout> m_layout;
    QAction *m_showGridAction = nullptr;
};
