// The Qt program's start once the application object exists: what it needs before the first
// window is built. What comes before it is StartUnits (ProgramStartUnit).
#pragma once

class QApplication;

// Loads Qt's own Japanese texts (qtbase_ja), so that the standard dialogs and buttons speak the
// language of the windows around them. Sets no application display name: Qt would append it
// to every window title; the error boxes carry the application title themselves.
void InitializeApplication(QApplication& application);
