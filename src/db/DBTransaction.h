#pragma once

#include "db/DBSql.h"

using DBTransaction = DBSql::Transaction;
