// Identifiers of the Windows front end's resources, shared by brelm-unlock.rc and the code.
#pragma once

// The lowest number: Explorer shows an executable's first icon.
#define IDI_APPLICATION_ICON 1
#define IDB_ABOUT_LOGO 101
