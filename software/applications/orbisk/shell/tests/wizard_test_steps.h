#pragma once

// What a wizard test does over the main window: the window shown, capacity
// warnings kept rather than shown, the frame's buttons pressed as a person
// presses them and the window kept as a picture.

#include "engine_edit_steps.h"
#include "shell_test_support.h"

#include "orbisk/shell/lumek_gui.h"

#include "tarnix_core/util/warning_sink.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace ShellTest {

template <class Wizard> class WizardSteps : protected EngineEditSteps
{
protected:
    // After the project is open.
    void showWindow()
    {
        previousSink = setWarningSink([this](const CapacityWarningText &w) { warnings.push_back(w); });
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
    }
    void closeWindow()
    {
        delete wizard.data();
        setWarningSink(previousSink);
        engine()->gui()->hide();
        closeProjectUnsaved();
    }
    QPushButton *button(const char *name) const
    {
        return wizard->template findChild<QPushButton *>(QLatin1String(name));
    }
    void press(const char *name)
    {
        QPushButton *b = button(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name;
        b->click();
        QCoreApplication::processEvents();
    }
    void shoot(const char *name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(engine()->gui()->grab().save(shotPath(name))) << name;
    }

    QPointer<Wizard> wizard;
    std::vector<CapacityWarningText> warnings;
    WarningTextSink previousSink;
};

} // namespace ShellTest
