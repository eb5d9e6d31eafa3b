#!/usr/bin/python3
"""Makes the test workbook with an independent writer, and lists a workbook's contents.

  workbook_fixture.py make PATH   writes the workbook the spreadsheet link tests start from
  workbook_fixture.py make-plain PATH
                                  writes a workbook by hand with shared strings, unnumbered
                                  rows and cells and a calculation chain
  workbook_fixture.py list PATH   prints the package's entries and its two lists of parts
  workbook_fixture.py dump PATH   prints one line per cell: "sheet!cell<TAB>style<TAB>value",
                                  then the defined names, merged cells and column widths, so a
                                  test can see exactly which cells a write changed
  workbook_fixture.py add-zeros PATH NAME MEGABYTES
                                  appends to the package an entry of that many megabytes of
                                  zeros (deflated to about a thousandth of that)
"""
import sys
import zipfile

import openpyxl
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName


def make(path):
    book = openpyxl.Workbook()
    data = book.active
    data.title = "Data"
    for column, title in zip("ABC", ("Name", "Cost", "Flag")):
        data[column + "1"] = title
        data[column + "1"].font = Font(bold=True)
    rows = [("North", 1.5, True), ("O'Brien & <Co> é", -2.25, False), (7, 1e-300, None)]
    for i, (name, cost, flag) in enumerate(rows, start=2):
        data["A%d" % i], data["B%d" % i], data["C%d" % i] = name, cost, flag
    data["B6"] = "=SUM(Costs)"
    data["D2"] = "#DIV/0!"
    data["E2"] = "x" * 70

    out = book.create_sheet("Out Sheet")
    out["A1"] = "keep me"
    yellow = PatternFill(start_color="FFFFFF00", end_color="FFFFFF00", fill_type="solid")
    for row in range(2, 6):
        cell = out["B%d" % row]
        cell.value = row - 1
        cell.fill = yellow
        cell.number_format = "0.00"
    out["C1"] = "=SUM(Output)"
    out["C2"] = "=B2*2"
    out["D1"], out["D2"] = "local one", "local two"

    notes = book.create_sheet("Notes")
    notes["A1"] = "Notes stay as they are"
    notes.merge_cells("A3:C3")
    notes.column_dimensions["A"].width = 33

    names = [("Costs", "Data!$B$2:$B$4"), ("Members", "Data!$A$2:$A$5"),
             ("Grid", "Data!$B$2:$C$3"), ("Flags", "Data!$C$2:$C$4"),
             ("Split", "Data!$A$2:$A$3,Data!$C$2:$C$3"), ("Broken", "#REF!"), ("Rate", "0.05"),
             ("Errors", "Data!$D$2"), ("LongText", "Data!$E$2"),
             ("Output", "'Out Sheet'!$B$2:$B$5")]
    for name, text in names:
        book.defined_names.append(DefinedName(name, attr_text=text))
    book.defined_names.append(DefinedName("Local", localSheetId=1, attr_text="'Out Sheet'!$D$1:$D$2"))
    book.save(path)


PLAIN_PARTS = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        '<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>'
        '</Types>',
    "_rels/.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>',
    "xl/workbook.xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="It\'s" sheetId="1" rel:id="rId1"/></sheets>'
        '<definedNames><definedName name="Words">\'It\'\'s\'!$A$1:$A$3</definedName></definedNames>'
        '</workbook>',
    "xl/_rels/workbook.xml.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
        '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/>'
        '</Relationships>',
    # Rows and cells without their numbers, shared strings, formulas with cached values, one of
    # them shared down a column.
    "xl/worksheets/sheet1.xml":
        '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<dimension ref="A1:C3"/><sheetData>'
        '<row><c t="s"><v>0</v></c><c><v>10</v></c>'
        '<c><f t="shared" ref="C1:C3" si="0">B1*2</f><v>20</v></c></row>'
        '<row><c t="s"><v>1</v></c><c><v>20</v></c><c><f t="shared" si="0"/><v>40</v></c></row>'
        '<row><c t="s"><v>2</v></c><c><f>B1+B2</f><v>30</v></c>'
        '<c><f t="shared" si="0"/><v>60</v></c></row>'
        '</sheetData></worksheet>',
    "xl/sharedStrings.xml":
        '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">'
        '<si><t>plain</t></si>'
        '<si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r></si>'
        '<si><t xml:space="preserve">tab_x0009_and _x005F_x0041_</t></si></sst>',
    "xl/calcChain.xml":
        '<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="B3" i="1"/></calcChain>',
}


def make_plain(path):
    """A workbook written by hand as another writer would: see PLAIN_PARTS."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        for name, text in PLAIN_PARTS.items():
            package.writestr(name, text)


def list_parts(path):
    with zipfile.ZipFile(path) as package:
        for name in package.namelist():
            print(name)
        print(package.read("[Content_Types].xml").decode())
        print(package.read("xl/_rels/workbook.xml.rels").decode())


def text_of(value):
    if isinstance(value, bool):
        return "b:" + str(value)
    if isinstance(value, (int, float)):
        return "n:" + repr(float(value))
    return "s:" + str(value)


def dump(path):
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                style = "%s|%s|%s" % (cell.font.b, cell.fill.fgColor.rgb, cell.number_format)
                if cell.value is not None or style != "False|00000000|General":
                    value = "-" if cell.value is None else text_of(cell.value)
                    print("%s!%s\t%s\t%s" % (sheet.title, cell.coordinate, style, value))
        for merged in sheet.merged_cells.ranges:
            print("merged\t%s\t%s" % (sheet.title, merged))
        for key, dimension in sorted(sheet.column_dimensions.items()):
            if dimension.width:
                print("width\t%s!%s\t%s" % (sheet.title, key, dimension.width))
    for name in book.defined_names.definedName:
        print("name\t%s\t%s\t%s" % (name.name, name.localSheetId, name.attr_text))


def add_zeros(path, name, megabytes):
    chunk = bytes(1 << 20)
    with zipfile.ZipFile(path, "a", zipfile.ZIP_DEFLATED) as package:
        with package.open(name, "w") as entry:
            for _ in range(int(megabytes)):
                entry.write(chunk)


if __name__ == "__main__":
    commands = {"make": make, "make-plain": make_plain, "dump": dump, "list": list_parts,
                "add-zeros": add_zeros}
    commands[sys.argv[1]](*sys.argv[2:])
