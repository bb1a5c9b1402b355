#pragma once
// The application and its view as the main window holds them. Included first
// by the window's files: the printer headers come before the toolkit's, whose
// X11 macros clash with their names.
#include "app/AppController.h"
#include "ui/view/ModelViewController.h"
