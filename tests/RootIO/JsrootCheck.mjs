// SPDX-License-Identifier: BSD-3-Clause
// Reads the files of RootIOJsrootFixtures with JSROOT and compares every value
// with the JSON written beside them, exactly (Object.is: -0 and NaN included).
// Usage: node JsrootCheck.mjs <folder holding node_modules/jsroot> <files folder>

import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [jsrootFolder, filesFolder] = process.argv.slice(2);
const { openFile } = await import(pathToFileURL(join(jsrootFolder, 'node_modules/jsroot/modules/main.mjs')).href);

let failures = 0;
function check(what, got, want) {
  if (!Object.is(got, want)) {
    ++failures;
    console.error(`MISMATCH ${what}: JSROOT read ${got}, written ${want}`);
  }
}
function checkArray(what, got, want) {
  const values = Array.from(got ?? []);
  check(`${what} length`, values.length, want.length);
  for (let i = 0; i < Math.min(values.length, want.length); ++i)
    check(`${what}[${i}]`, values[i], want[i]);
}
function checkAxis(what, axis, want) {
  check(`${what} nbins`, axis.fNbins, want.nbins);
  check(`${what} xmin`, axis.fXmin, want.xmin);
  check(`${what} xmax`, axis.fXmax, want.xmax);
  checkArray(`${what} edges`, axis.fXbins, want.edges);
  if ('title' in want)
    check(`${what} title`, axis.fTitle, want.title);
}

const jsons = readdirSync(filesFolder).filter(name => name.endsWith('.json')).sort();
if (jsons.length === 0) {
  console.error(`no fixture files in ${filesFolder}`);
  process.exit(1);
}
for (const json of jsons) {
  const expected = JSON.parse(readFileSync(join(filesFolder, json), 'utf8'));
  const path = join(filesFolder, json.replace(/\.json$/, '.root'));
  const file = await openFile(path);
  check(`${path} compression`, file.fCompress, expected.compression);
  const keys = file.fKeys.filter(k => k.fName !== 'StreamerInfo' && k.fClassName !== 'TDirectoryFile');
  check(`${path} subdirectory key`, file.fKeys.filter(k => k.fClassName === 'TDirectoryFile').length,
        expected.subdirectoryKeys.length ? 1 : 0);
  check(`${path} number of keys`, keys.length, expected.keys.length);
  check(`${path} StreamerInfo key`, file.fKeys.some(k => k.fName === 'StreamerInfo'), true);
  const all = expected.keys.concat(expected.subdirectoryKeys);
  for (let i = 0; i < all.length; ++i) {
    const want = all[i];
    const where = `${path} ${want.path ?? want.name};${want.cycle}`;
    if (!want.path) {
      check(`${where} key name`, keys[i]?.fName, want.name);
      check(`${where} key cycle`, keys[i]?.fCycle, want.cycle);
      check(`${where} key class`, keys[i]?.fClassName, want.className);
    }
    const h = await file.readObject(`${want.path ?? want.name};${want.cycle}`);
    check(`${where} class`, h._typename, want.className);
    check(`${where} name`, h.fName, want.name);
    check(`${where} title`, h.fTitle, want.title);
    checkAxis(`${where} x axis`, h.fXaxis, want.xaxis);
    for (const sum of ['entries', 'tsumw', 'tsumw2', 'tsumwx', 'tsumwx2', 'tsumwy', 'tsumwy2', 'tsumwxy']) {
      if (sum in want)
        check(`${where} ${sum}`, h['f' + sum[0].toUpperCase() + sum.slice(1)], want[sum]);
    }
    if (want.yaxis)
      checkAxis(`${where} y axis`, h.fYaxis, want.yaxis);
    checkArray(`${where} contents`, h.fArray, want.contents);
    checkArray(`${where} sumw2`, h.fSumw2, want.sumw2);
  }
  console.log(`${path}: ${all.length} histograms checked`);
}
if (failures) {
  console.error(`${failures} values differ`);
  process.exit(1);
}
