#pragma once

// Module identifiers of the event bus. They are compared as strings, case-sensitively,
// so each is written exactly as the modules built against this header expect it.

// The shell itself.
constexpr char PLUGIN_ID_MAIN[] = "{D2421E81-FC91-45ce-BA71-7116B45D04B1}";
// The widget library's message handler.
constexpr char PLUGIN_ID_LIBCTRLS[] = "{04B97A92-2271-4890-83DF-412ABA9ABCA4}";

// Plugins loaded at start.
constexpr char PLUGIN_ID_BRELIN[] = "{2172813C-E314-727B-CD3B-E3A469DA945C}";     // chat manager
constexpr char PLUGIN_ID_BRELINVIEW[] = "{FE9829B7-5267-D9AA-3917-514F39C709F0}"; // chat pages
constexpr char PLUGIN_ID_OSKARY[] = "{7123C2B9-E89C-0CC5-5B1E-9496BB7427C8}";     // data cache
constexpr char PLUGIN_ID_DOVANE[] = "{8732B5E7-2377-4061-937E-B3D7A27B6483}";     // login manager
constexpr char PLUGIN_ID_DOVANEVIEW[] = "{03228C5F-30DF-4ec3-8B27-81AF79DF0A6A}"; // login pages
constexpr char PLUGIN_ID_HARREL[] = "{5EE3221F-AC38-4b54-9DDF-83773A91981B}";     // friend manager
constexpr char PLUGIN_ID_HARRELVIEW[] = "{77CCE3F9-79F5-C5E8-17E7-F6B7389AAA6E}"; // contact pages
constexpr char PLUGIN_ID_MISTOV[] = "{2172813C-E314-727B-CD3B-E3A469DA6521}";     // settings pages

// Plugins loaded on first use.
constexpr char PLUGIN_ID_TARNEL[] = "{672DE83E-E1AB-4C12-8771-634E722F4FBA}";  // workbench pages
constexpr char PLUGIN_ID_WENDRIX[] = "{4188F242-B145-4416-8499-DC0257271F60}"; // moments pages
constexpr char PLUGIN_ID_CALDUNE[] = "{8F0DFF95-8FEB-4CFF-BA5C-A28CA0850EDD}"; // customer service
constexpr char PLUGIN_ID_PESSAM[] = "{74B4B541-256C-4EC9-9B14-BC9336EF8E5A}";  // files
constexpr char PLUGIN_ID_LORVICK[] = "{B488FA93-917F-4D48-8356-56CE1AC78EFD}"; // multimedia
constexpr char PLUGIN_ID_QUENBY[] = "{1721BD6D-CE41-415C-8A81-39E6D837D9B7}";  // partner apps

// The voice plugin: addressed by the bus, never in the start-up list.
constexpr char PLUGIN_ID_SARVIN[] = "{2EFF6261-40D8-448C-8E4C-8D52A7ABF3D1}";
