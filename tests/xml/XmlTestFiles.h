#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ScratchFolder.h"

using XmlScratchFolder = ScratchFolderTest;
