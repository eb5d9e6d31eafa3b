#!/usr/bin/python3
"""Makes the workbooks of the spreadsheet export tests and reads them back, with an independent
writer and reader (openpyxl).

  export_workbook.py make PATH NAME=REF ...  writes a workbook with the sheets "Out" and "Keep"
                                             ("Keep"!A1 holds "keep me") and the named ranges
  export_workbook.py read PATH NAME ...      prints one line per name: the name, then the cells
                                             of its range row by row, each after a TAB (numbers
                                             as Python prints them, empty cells as nothing)
"""
import sys

import openpyxl
from openpyxl.workbook.defined_name import DefinedName


def make(path, names):
    book = openpyxl.Workbook()
    book.active.title = "Out"
    book.create_sheet("Keep")["A1"] = "keep me"
    for pair in names:
        name, ref = pair.split("=", 1)
        book.defined_names.append(DefinedName(name, attr_text=ref))
    book.save(path)


def read(path, names):
    book = openpyxl.load_workbook(path)
    print("Keep!A1\t%s" % book["Keep"]["A1"].value)
    for name in names:
        cells = []
        for sheet, ref in book.defined_names[name].destinations:
            rows = book[sheet][ref.replace("$", "")]
            if not isinstance(rows, tuple):
                rows = ((rows,),)
            for row in rows:
                for cell in (row if isinstance(row, tuple) else (row,)):
                    cells.append("" if cell.value is None else str(cell.value))
        print("\t".join([name] + cells))


if __name__ == "__main__":
    {"make": make, "read": read}[sys.argv[1]](sys.argv[2], sys.argv[3:])
