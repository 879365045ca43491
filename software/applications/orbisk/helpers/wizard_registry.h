#pragma once

// Where the program names its wizards: one table of launcher rows, run when
// the engine starts.

class HelperWidget;

// Runs the wizard modally and destroys it; its exec result, 0 when it is
// gone before its loop ended.
int runHelper(HelperWidget *wizard);

// Idempotent: registering again restores every row.
void registerWizards();
