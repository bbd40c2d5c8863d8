// Identifiers of the Windows front end's resources, shared by brelm-unlock.rc and the code.
#pragma once

#define IDB_ABOUT_LOGO 101
