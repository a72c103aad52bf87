#include "common/CommonFun.h"
