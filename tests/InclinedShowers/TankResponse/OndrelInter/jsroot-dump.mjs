// SPDX-License-Identifier: BSD-3-Clause
// Reads every histogram of the interpolated model's example data file with
// JSROOT and writes what it found as JSON, for the C++ side to compare:
//   node jsroot-dump.mjs <jsroot module folder> <file.root> <out.json>
import { pathToFileURL } from 'node:url';
import { writeFileSync } from 'node:fs';

const [jsrootFolder, rootFile, output] = process.argv.slice(2);
const { openFile } = await import(pathToFileURL(jsrootFolder + '/modules/main.mjs').href);

const file = await openFile(rootFile);
const dump = {};
for (const key of file.fKeys) {
  if (key.fClassName === 'TList' && key.fName === 'StreamerInfo')
    continue;  // the file's class descriptions, listed by JSROOT as a key
  const h = await file.readObject(key.fName + ';' + key.fCycle);
  dump[key.fName] = {
    className: h._typename,
    keyClass: key.fClassName,
    nbins: h.fXaxis.fNbins,
    xmin: h.fXaxis.fXmin,
    xmax: h.fXaxis.fXmax,
    entries: h.fEntries,
    tsumw: h.fTsumw,
    tsumwx: h.fTsumwx,
    tsumwx2: h.fTsumwx2,
    contents: Array.from(h.fArray),
  };
}
writeFileSync(output, JSON.stringify(dump));
console.log(`read ${Object.keys(dump).length} histograms`);
