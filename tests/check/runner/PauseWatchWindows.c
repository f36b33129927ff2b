/* The pause watch on Windows: the plug-in's entry in its import table for
 * KERNEL32's Sleep is pointed at WatchedSleep, which logs a pause while a
 * step is watched and returns at once (the plug-in counts polls, not
 * time), and is the real Sleep otherwise. The plug-in itself is not
 * changed on disk. */
#include "PauseWatch.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

static struct DriverExchange *volatile pauseLog;
static VOID(WINAPI *realSleep)(DWORD);

static VOID WINAPI WatchedSleep(DWORD milliseconds)
{
    struct DriverExchange *exchange = pauseLog;
    if (exchange == NULL) {
        realSleep(milliseconds);
        return;
    }
    if (exchange->logCount < CheckMaxLogLines)
        snprintf(exchange->log[exchange->logCount++], CheckLogLineLength, "pause %lu ms", (unsigned long)milliseconds);
    else
        ++exchange->logDropped;
}

/* The plug-in's import address slot for KERNEL32!Sleep, or NULL. */
static ULONG_PTR *SleepImportOf(HMODULE module)
{
    BYTE *base = (BYTE *)module;
    const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)base;
    const IMAGE_NT_HEADERS *nt = (const IMAGE_NT_HEADERS *)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY *imports = &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports->VirtualAddress == 0)
        return NULL;
    for (const IMAGE_IMPORT_DESCRIPTOR *library = (const IMAGE_IMPORT_DESCRIPTOR *)(base + imports->VirtualAddress);
         library->Name != 0; ++library) {
        if (_stricmp((const char *)(base + library->Name), "KERNEL32.dll") != 0 || library->OriginalFirstThunk == 0)
            continue;
        const IMAGE_THUNK_DATA *name = (const IMAGE_THUNK_DATA *)(base + library->OriginalFirstThunk);
        IMAGE_THUNK_DATA *slot = (IMAGE_THUNK_DATA *)(base + library->FirstThunk);
        for (; name->u1.AddressOfData != 0; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                continue;
            const IMAGE_IMPORT_BY_NAME *byName = (const IMAGE_IMPORT_BY_NAME *)(base + name->u1.AddressOfData);
            if (strcmp((const char *)byName->Name, "Sleep") == 0)
                return (ULONG_PTR *)&slot->u1.Function;
        }
    }
    return NULL;
}

int PauseWatchAvailable(void)
{
    if (realSleep != NULL)
        return 1;
    HMODULE plugin = GetModuleHandleA(POWERMETER_DEFAULT_PLUGIN);
    ULONG_PTR *slot = plugin != NULL ? SleepImportOf(plugin) : NULL;
    DWORD protection = 0;
    if (slot == NULL || !VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection))
        return 0;
    realSleep = (VOID(WINAPI *)(DWORD))*slot;
    *slot = (ULONG_PTR)WatchedSleep;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return 1;
}

void PauseWatchBegin(struct DriverExchange *exchange)
{
    pauseLog = exchange;
}

void PauseWatchEnd(void)
{
    pauseLog = NULL;
}
