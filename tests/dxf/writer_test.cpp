#include "host/dxf/dxf_writer.h"

#include <gtest/gtest.h>

int placeholder_writer_test;
