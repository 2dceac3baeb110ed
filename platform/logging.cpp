/*
 * Defines one logging category per area of the program; each passes info, warning and critical
 * messages by default and drops debug messages unless logging rules enable them.
 */
#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "vorlim.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDb, "vorlim.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReport, "vorlim.report", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNet, "vorlim.net", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCore, "vorlim.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcInventory, "vorlim.inventory", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSales, "vorlim.sales", QtInfoMsg)
Q_LOGGING_CATEGORY(lcInvoicing, "vorlim.invoicing", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPurchasing, "vorlim.purchasing", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReports, "vorlim.reports", QtInfoMsg)
