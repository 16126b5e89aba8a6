// Ids shared by test_strings.rc and the tests.
#pragma once
#define IDS_FROM_HEADER 41
