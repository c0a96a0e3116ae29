// The page of a run: reads the run's data (the JSON above), writes the
// summary, and draws each table's charts with uPlot for the picked reaches.
// Every text that comes from the run's files goes into the page as text
// (textContent), never as markup.
(function () {
  "use strict";

  var root = document.documentElement;
  var data = JSON.parse(document.getElementById("run-data").textContent);
  var colours = ["#1f5fbf", "#c8321e", "#2b8a3e", "#8a3fbf", "#d9820b", "#0f8c8c",
                 "#7a5230", "#d6336c", "#5c6b00", "#3b3b9e", "#a3541b", "#007a5a"];
  var maxPicks = colours.length;

  // A reach's colour, the same on every chart whatever else is picked:
  // reaches 1 to 12 take the palette's colours in turn, reach 13 the first
  // again, and so on.
  function reachColour(reach) {
    var n = colours.length;
    return colours[((reach - 1) % n + n) % n];
  }
  var stepsPerDay = 12;
  var charts = [];   // every chart drawn: {plot, cell, group}
  var drawn = 0;     // charts whose first drawing is done

  // ------------------------------------------------------------- elements

  function el(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined && text !== null) e.textContent = String(text);
    return e;
  }

  function add(parent, child) {
    parent.appendChild(child);
    return child;
  }

  // ------------------------------------------------------------- values

  // A series as the page holds it: keys separated by commas, "*" for no
  // value, "~N" for the key before repeated N more times.
  function decodeKeys(text) {
    var out = [];
    if (text.length === 0) return out;
    var i = 0, n = text.length;
    while (i <= n) {
      var j = text.indexOf(",", i);
      if (j < 0) j = n;
      var c = text.charCodeAt(i);
      if (c === 126) {
        var last = out[out.length - 1], count = +text.slice(i + 1, j);
        for (var r = 0; r < count; r++) out.push(last);
      } else if (c === 42) {
        out.push(null);
      } else {
        out.push(+text.slice(i, j));
      }
      i = j + 1;
    }
    return out;
  }

  function pow10(n) { return Math.pow(10, n); }

  // A key as its value: Iw as it is, Fw.d in units of the last decimal, Ew.d
  // as (exponent + 100) * 10^d + digits.
  function keyValue(key, v) {
    if (key === null) return null;
    if (v.kind === "I") return key;
    if (v.kind === "F") return key / pow10(v.dec);
    if (key === 0) return 0;
    var a = Math.abs(key), scale = pow10(v.dec);
    var exponent = Math.floor(a / scale) - 100, digits = a % scale;
    var shift = exponent - v.dec;
    var value = shift < 0 ? digits / pow10(-shift) : digits * pow10(shift);
    return key < 0 ? -value : value;
  }

  // A value as the table prints it.
  function valueText(value, v) {
    if (value === null || value === undefined) return "\u2014";
    if (v.kind === "I") return String(value);
    if (v.kind === "F") return value.toFixed(v.dec);
    if (value === 0) return "0." + "0".repeat(v.dec) + "E+00";
    var parts = Math.abs(value).toExponential(v.dec - 1).split("e");
    var exponent = +parts[1] + 1, size = Math.abs(exponent);
    return (value < 0 ? "-" : "") + "0." + parts[0].replace(".", "") + "E" +
      (exponent < 0 ? "-" : "+") + (size < 10 ? "0" : "") + size;
  }

  function timeValue(key, table) {
    return table.time === "date" ? key / 1000 : key / 1440;
  }

  function two(n) { return (n < 10 ? "0" : "") + n; }

  // A time as day and step (the tables' dates: step 12 of a day is the next
  // day's whole number) or as day and clock time (temp.met).
  function timeText(x, table) {
    if (x === null || x === undefined) return "\u2014";
    if (table.time === "date") {
      var k = Math.round(x * stepsPerDay), day = Math.floor((k - 1) / stepsPerDay);
      return "day " + day + " step " + (k - day * stepsPerDay) + " (" + x.toFixed(3) + ")";
    }
    var minutes = Math.round(x * 1440), d = Math.floor(minutes / 1440), m = minutes - d * 1440;
    return "day " + d + " " + two(Math.floor(m / 60)) + ":" + two(m % 60);
  }

  // ------------------------------------------------------------- picks

  // "1, 5-7, 50" as reach numbers, in order, each once.
  function parsePicks(text) {
    var picks = [], parts = text.split(/[\s,;]+/);
    for (var i = 0; i < parts.length; i++) {
      var m = /^(-?\d+)(?:-(-?\d+))?$/.exec(parts[i]);
      if (!m) continue;
      var from = +m[1], to = m[2] === undefined ? from : +m[2];
      if (to < from) { var t = from; from = to; to = t; }
      for (var r = from; r <= to && picks.length <= maxPicks; r++)
        if (picks.indexOf(r) < 0) picks.push(r);
    }
    return picks;
  }

  function hashPicks() {
    var m = /(?:^#|&)reaches=([^&]*)/.exec(location.hash);
    return m ? decodeURIComponent(m[1]) : "";
  }

  var pickText = hashPicks();

  // The reaches drawn for `table`: the picks the user gave that the table
  // holds, or its own first, middle and last.
  function picksFor(table) {
    if (pickText.trim() === "") return { reaches: table.picks.slice(), absent: [] };
    var wanted = parsePicks(pickText).slice(0, maxPicks), reaches = [], absent = [];
    for (var i = 0; i < wanted.length; i++)
      (table.reaches.indexOf(wanted[i]) >= 0 ? reaches : absent).push(wanted[i]);
    return { reaches: reaches, absent: absent };
  }

  // ------------------------------------------------------------- series

  var decoded = {};  // "table/reach/value/part" -> values

  function seriesOf(table, reach) {
    for (var i = 0; i < table.series.length; i++)
      if (table.series[i].reach === reach) return table.series[i];
    return null;
  }

  function axisOf(table, s) {
    var id = (table.key || table.id) + "/x/" + s.x;
    if (!decoded[id]) {
      var keys = decodeKeys(table.xs[s.x]);
      for (var i = 0; i < keys.length; i++) keys[i] = timeValue(keys[i], table);
      decoded[id] = keys;
    }
    return decoded[id];
  }

  // Part 0 of a value held at every step, or parts 0 (lowest) and 1
  // (highest) of a value held by buckets.
  function valuesOf(table, s, v, part) {
    var id = (table.key || table.id) + "/" + s.reach + "/" + v + "/" + part;
    if (!decoded[id]) {
      var index = s.days === 0 ? v : 2 * v + part;
      var keys = decodeKeys(s.v[index]), spec = table.vars[v];
      for (var i = 0; i < keys.length; i++) keys[i] = keyValue(keys[i], spec);
      decoded[id] = keys;
    }
    return decoded[id];
  }

  // ------------------------------------------------------------- added files

  // CSV text as rows of cells: a cell may be quoted ("a,b", "" for a quote).
  function parseCsv(text) {
    var rows = [], row = [], cell = "", i = 0, n = text.length, quoted = false;
    while (i < n) {
      var c = text[i];
      if (quoted) {
        if (c === '"') {
          if (text[i + 1] === '"') { cell += '"'; i += 2; continue; }
          quoted = false;
        } else {
          cell += c;
        }
        i++;
        continue;
      }
      if (c === '"' && cell === "") { quoted = true; i++; continue; }
      if (c === ",") { row.push(cell); cell = ""; i++; continue; }
      if (c === "\n") {
        row.push(cell);
        rows.push(row);
        row = [];
        cell = "";
        i++;
        continue;
      }
      cell += c;
      i++;
    }
    if (cell !== "" || row.length > 0) { row.push(cell); rows.push(row); }
    return rows;
  }

  var addedFiles = {};
  (data.added || []).forEach(function (f) { addedFiles[f.role] = f; });

  // An added file as a table: its header's names (in small letters) and its
  // rows (blank lines left out); null when the file is not there.
  function csvTable(role) {
    var f = addedFiles[role];
    if (!f || f.text === undefined) return null;
    var rows = parseCsv(f.text);
    var header = (rows[0] || []).map(function (h) { return h.trim().toLowerCase(); });
    var body = [];
    for (var i = 1; i < rows.length; i++)
      if (rows[i].length > 1 || rows[i][0].trim() !== "") body.push(rows[i]);
    return {
      file: f.file, header: header, rows: body,
      cell: function (row, name) {
        var k = header.indexOf(name);
        return k < 0 || row[k] === undefined ? "" : row[k].trim();
      }
    };
  }

  // The value of `name` in `map`: the exact name, else the one name that
  // differs from it in case alone.
  function byName(map, name) {
    if (Object.prototype.hasOwnProperty.call(map, name)) return map[name];
    var lower = name.toLowerCase(), found, count = 0;
    for (var k in map)
      if (Object.prototype.hasOwnProperty.call(map, k) && k.toLowerCase() === lower) { found = map[k]; count++; }
    return count === 1 ? found : undefined;
  }

  var units = {};
  var unitsTable = csvTable("units");
  if (unitsTable)
    unitsTable.rows.forEach(function (r) {
      var name = unitsTable.cell(r, "variable");
      if (name !== "") units[name] = unitsTable.cell(r, "unit");
    });

  // A variable's unit: the table's own (hydraulics), else the units file's;
  // "" when neither gives one.
  function unitOf(spec) {
    if (spec.unit) return spec.unit;
    var u = byName(units, spec.name);
    return u === undefined ? "" : u;
  }
  function unitText(unit) { return unit === "" ? "unit not given" : unit; }

  // The column each variable name stands for: {table, v}.
  var columnsByName = {};
  data.tables.forEach(function (t) {
    t.vars.forEach(function (spec, v) {
      if (spec.name !== "" && !columnsByName[spec.name]) columnsByName[spec.name] = { table: t.id, v: v };
    });
  });
  function columnKey(name) {
    var c = byName(columnsByName, name.trim());
    return c ? c.table + "/" + c.v : null;
  }

  // A time of the observed file on the run's axis: a day with its fraction
  // as it stands, or a date (and time) of the model's 365-day year.
  var monthStart = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334];
  function observedTime(text) {
    if (/^[+-]?(\d+\.?\d*|\.\d+)$/.test(text)) return +text;
    var m = /^\d{4}-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}(?:\.\d*)?))?)?$/.exec(text);
    if (!m) return null;
    var month = +m[1], day = +m[2];
    if (month < 1 || month > 12 || day < 1 || (month === 2 && day === 29)) return null;
    var minutes = m[3] === undefined ? 0 : +m[3] * 60 + +m[4] + (m[5] ? +m[5] / 60 : 0);
    return monthStart[month - 1] + day + minutes / 1440;
  }

  // The observations by column and reach, in time order.
  var observed = {}, observedCount = 0;
  var observedTable = csvTable("observed");
  if (observedTable) {
    observedTable.rows.forEach(function (r) {
      var key = columnKey(observedTable.cell(r, "variable"));
      var x = observedTime(observedTable.cell(r, "time"));
      var valueText = observedTable.cell(r, "value"), reachText = observedTable.cell(r, "reach");
      if (key === null || x === null || valueText === "" || !isFinite(+valueText)) return;
      var reach = reachText === "" ? 0 : +reachText;
      if (!isFinite(reach)) return;
      var id = key + "/" + reach;
      (observed[id] = observed[id] || []).push([x, +valueText]);
      observedCount++;
    });
    for (var id in observed) observed[id].sort(function (a, b) { return a[0] - b[0]; });
  }

  // runstats' skill rows by column and reach, and the whole table.
  var ratingOrder = { "very good": 0, "good": 1, "satisfactory": 2, "not satisfactory": 3 };
  var skill = {};
  var skillTable = csvTable("skill");
  if (skillTable)
    skillTable.rows.forEach(function (r) {
      var key = columnKey(skillTable.cell(r, "variable"));
      if (key !== null) skill[key + "/" + skillTable.cell(r, "reach")] = r;
    });

  // runstats' standards: each standard (variable, op, limit) with its rows by reach.
  var standards = {};  // column -> [{op, limit, text, reaches: {reach: row}}]
  var standardsTable = csvTable("standards");
  if (standardsTable)
    standardsTable.rows.forEach(function (r) {
      var name = standardsTable.cell(r, "variable"), key = columnKey(name);
      var op = standardsTable.cell(r, "op"), limit = +standardsTable.cell(r, "limit");
      if (key === null || ["<", "<=", ">", ">="].indexOf(op) < 0 || !isFinite(limit)) return;
      var list = standards[key] = standards[key] || [], found = null;
      for (var i = 0; i < list.length; i++) if (list[i].op === op && list[i].limit === limit) found = list[i];
      if (!found) list.push(found = { op: op, limit: limit, text: name + " " + op + " " + limit, reaches: {} });
      found.reaches[standardsTable.cell(r, "reach")] = r;
    });

  function violates(value, op, limit) {
    if (value === null || value === undefined) return false;
    return op === "<" ? value < limit : op === "<=" ? value <= limit : op === ">" ? value > limit : value >= limit;
  }

  // The baseline's tables by id.
  var baseTables = {};
  (data.baselineTables || []).forEach(function (t) {
    t.key = "baseline/" + t.id;  // its decoded series apart from the run's
    baseTables[t.id] = t;
  });
  var baselineOn = {};  // table id -> the difference drawn instead of both runs
  var zoomApart = {};   // table id -> its charts zoom alone

  // ------------------------------------------------------------- charts

  var zoomed = {};   // the time range of each zoom group, once zoomed

  function zoomGroup(table) { return zoomApart[table.id] ? table.id : "run"; }

  // Every time chart of the zoom group follows the one zoomed.
  var syncing = false;
  function syncZoom(source) {
    var min = source.scales.x.min, max = source.scales.x.max;
    var group = source.runview.group;
    source.runview.cell.setAttribute("data-x-range", min + "," + max);
    if (syncing) return;
    zoomed[group] = [min, max];
    syncing = true;
    for (var i = 0; i < charts.length; i++) {
      var c = charts[i];
      if (c.kind === "time" && c.plot !== source && c.plot.runview.group === group)
        c.plot.setScale("x", { min: min, max: max });
    }
    syncing = false;
  }

  function chartWidth(cell) {
    return Math.max(300, cell.clientWidth - 14);
  }

  // The steps of each line in violation of each standard: [x0, x1] spans of
  // the lines' times, each a step wide, with the line's colour.
  function violationSpans(lines, list) {
    var spans = [];
    list.forEach(function (standard) {
      lines.forEach(function (line) {
        if (line.baseline || !(String(line.reach) in standard.reaches)) return;
        var ys = line.low && (standard.op === "<" || standard.op === "<=") ? line.low : line.ys;
        var xs = line.xs, steps = 0, width = line.low ? (line.days || 1) : 1 / stepsPerDay;
        for (var i = 0; i < xs.length; i++)
          if (violates(ys[i], standard.op, standard.limit)) {
            spans.push([xs[i] - width, xs[i], line.colour]);
            steps++;
          }
        line.violations = (line.violations || 0) + steps;
      });
    });
    return spans;
  }

  // One chart: `lines` are {label, colour, xs, ys, low (a band's lower
  // bound), days, dash, points} drawn against time.
  function drawChart(cell, table, v, lines, label, extra) {
    extra = extra || {};
    var spec = table.vars[v];
    var tables = [], series = [{
      label: table.time === "date" ? "Day and step" : "Day and time",
      value: function (u, x) { return timeText(x, table); }
    }];
    var bands = [];
    var shared = lines.length > 0;
    for (var i = 0; i < lines.length; i++) if (lines[i].xs !== lines[0].xs) shared = false;
    var ys = [];
    var format = function (u, value) { return valueText(value, spec); };
    for (var l = 0; l < lines.length; l++) {
      var line = lines[l];
      if (line.points) {
        series.push({ label: line.label, stroke: line.colour, width: 0, paths: function () { return null; },
                      points: { show: true, size: 7, width: 2, stroke: line.colour, fill: "#ffffff" },
                      value: function (u, value) { return value === null || value === undefined ? "\u2014" : String(value); } });
        tables.push([line.xs, line.ys]);
        ys.push(line.ys);
      } else if (line.low) {
        var hiIndex = series.length;
        series.push({ label: line.label + ", highest", stroke: line.colour, width: 1, dash: line.dash, value: format });
        series.push({ label: line.label + ", lowest", stroke: line.colour, width: 1, dash: line.dash || [4, 3], value: format });
        bands.push({ series: [hiIndex, hiIndex + 1], fill: line.colour + (line.baseline ? "12" : "26") });
        tables.push([line.xs, line.ys]);
        tables.push([line.xs, line.low]);
        ys.push(line.ys, line.low);
      } else {
        series.push({ label: line.label, stroke: line.colour, width: line.width || 1.25, dash: line.dash,
                      value: format });
        tables.push([line.xs, line.ys]);
        ys.push(line.ys);
      }
    }
    var aligned;
    if (lines.length === 0) aligned = [[]];
    else if (shared) aligned = [lines[0].xs].concat(ys);
    else aligned = uPlot.join(tables);
    var unit = unitOf(spec);
    var limits = extra.standards || [];
    var spans = violationSpans(lines, limits);
    var opts = {
      width: chartWidth(cell),
      height: 230,
      scales: {
        x: { time: false },
        y: { range: function (u, min, max) {
          // The standards' limits stay in sight.
          for (var i = 0; i < limits.length; i++) {
            if (min === null || limits[i].limit < min) min = limits[i].limit;
            if (max === null || limits[i].limit > max) max = limits[i].limit;
          }
          if (min === null) return [0, 1];
          return uPlot.rangeNum(min, max, 0.1, true);
        } }
      },
      series: series,
      bands: bands,
      axes: [
        { label: table.time === "date" ? "Day of the year (12 steps a day)" : "Day of the year",
          labelSize: 20, size: 36 },
        { label: (label || spec.name) + " (" + unitText(unit) + ")", labelSize: 20, size: 64 }
      ],
      cursor: { sync: { key: table.id }, drag: { x: true, y: false } },
      legend: { live: true },
      hooks: {
        setScale: [function (u, key) { if (key === "x" && u.runview) syncZoom(u); }],
        setCursor: [function (u) {
          var idx = u.cursor.idx;
          if (idx !== null && idx !== undefined) pointerTime(u.data[0][idx]);
        }],
        drawClear: [function (u) {
          if (spans.length === 0) return;
          var ctx = u.ctx, top = u.bbox.top, height = u.bbox.height;
          var left = u.bbox.left, right = left + u.bbox.width;
          ctx.save();
          for (var i = 0; i < spans.length; i++) {
            var x0 = Math.max(left, u.valToPos(spans[i][0], "x", true));
            var x1 = Math.min(right, u.valToPos(spans[i][1], "x", true));
            if (x1 <= x0) continue;
            ctx.fillStyle = spans[i][2] + "30";
            ctx.fillRect(x0, top, Math.max(1, x1 - x0), height);
          }
          ctx.restore();
        }],
        draw: [function (u) {
          var ctx = u.ctx;
          ctx.save();
          ctx.setLineDash([6, 4]);
          ctx.lineWidth = 1.5 * uPlot.pxRatio;
          ctx.strokeStyle = "#a11d1d";
          ctx.fillStyle = "#a11d1d";
          ctx.font = Math.round(11 * uPlot.pxRatio) + "px system-ui, sans-serif";
          for (var i = 0; i < limits.length; i++) {
            var y = u.valToPos(limits[i].limit, "y", true);
            ctx.beginPath();
            ctx.moveTo(u.bbox.left, y);
            ctx.lineTo(u.bbox.left + u.bbox.width, y);
            ctx.stroke();
            ctx.fillText(limits[i].text, u.bbox.left + 4 * uPlot.pxRatio, y - 3 * uPlot.pxRatio);
          }
          ctx.restore();
          if (u.runviewDrawn) return;
          u.runviewDrawn = true;
          drawn++;
          finished();
        }]
      }
    };
    var plot = new uPlot(opts, aligned, cell.querySelector(".plot") || cell);
    plot.runview = { group: zoomGroup(table), cell: cell, table: table, title: cell.getAttribute("data-title"),
                     unit: unit };
    var range = zoomed[plot.runview.group];
    if (range) plot.setScale("x", { min: range[0], max: range[1] });
    cell.setAttribute("data-x-range", plot.scales.x.min + "," + plot.scales.x.max);
    if (limits.length > 0) {
      cell.setAttribute("data-standards", limits.map(function (s) { return s.text; }).join("; "));
      cell.setAttribute("data-violations", lines.filter(function (line) { return !line.baseline && !line.points; })
        .map(function (line) { return line.reach + ":" + (line.violations || 0); }).join(","));
    }
    charts.push({ plot: plot, cell: cell, kind: "time" });
    return plot;
  }

  function chartCell(grid, table, title, unit, reaches) {
    var cell = add(grid, el("div", "chart"));
    cell.setAttribute("data-chart", table.id + ":" + title);
    cell.setAttribute("data-series", String(reaches.length));
    cell.setAttribute("data-reaches", reaches.join(","));
    cell.setAttribute("data-title", title);
    cell.setAttribute("data-unit", unitText(unit));
    var head = add(cell, el("div", "head"));
    add(head, el("b", "", title));
    add(head, el("span", unit === "" ? "unit none" : "unit", unitText(unit)));
    var tools = add(head, el("span", "tools"));
    var csv = add(tools, el("button", "", "CSV"));
    csv.type = "button";
    csv.title = "The chart's data as shown (its time window and series) as a CSV file";
    csv.addEventListener("click", function () { exportChartCsv(cell); });
    var png = add(tools, el("button", "", "PNG"));
    png.type = "button";
    png.title = "The chart as a PNG picture, with its title, axes and legend";
    png.addEventListener("click", function () { exportChartPng(cell); });
    add(cell, el("div", "plot"));
    return cell;
  }

  // Each line after an equal one says so, and the first is drawn wider
  // under it: equal series stay visible.
  function markEqual(lines, cell) {
    var same = [];
    for (var j = 1; j < lines.length; j++)
      for (var i = 0; i < j; i++) {
        var a = lines[i], b = lines[j];
        if (a.points || b.points || a.baseline !== b.baseline || a.xs.length !== b.xs.length || a.ys.length !== b.ys.length) continue;
        var equal = true;
        for (var k = 0; k < a.ys.length && equal; k++)
          if (a.ys[k] !== b.ys[k] || a.xs[k] !== b.xs[k] || (a.low && b.low && a.low[k] !== b.low[k])) equal = false;
        if (!equal) continue;
        b.label += " (the same as " + a.label + ")";
        a.width = 3.5;
        same.push(b.reach + "=" + a.reach);
        break;
      }
    if (same.length > 0) cell.setAttribute("data-equal", same.join(","));
  }

  // A series' values at the times of another: by time, null where it has none.
  function atTimes(xs, fromXs, fromYs) {
    var at = new Map(), out = new Array(xs.length);
    for (var i = 0; i < fromXs.length; i++) at.set(Math.round(fromXs[i] * 1e6), fromYs[i]);
    for (var k = 0; k < xs.length; k++) {
      var y = at.get(Math.round(xs[k] * 1e6));
      out[k] = y === undefined ? null : y;
    }
    return out;
  }

  function difference(a, b) {
    var out = new Array(a.length);
    for (var i = 0; i < a.length; i++)
      out[i] = a[i] === null || b[i] === null ? null : Math.round((a[i] - b[i]) * 1e9) / 1e9;
    return out;
  }

  function lineOf(table, s, v, label, colour) {
    var line = { label: label, colour: colour, xs: axisOf(table, s), reach: s.reach, days: s.days };
    if (s.days === 0) {
      line.ys = valuesOf(table, s, v, 0);
    } else {
      line.low = valuesOf(table, s, v, 0);
      line.ys = valuesOf(table, s, v, 1);
      line.label += s.days === 1 ? " (each day)" : " (each " + s.days + " days)";
    }
    return line;
  }

  // The lines of value `v` for the picked reaches: the baseline's dashed
  // under the run's (or the difference of the two), then the observations.
  function reachLines(table, reaches, v, cell) {
    var lines = [], base = baseTables[table.id], diff = base && baselineOn[table.id];
    var notInBase = [];
    for (var i = 0; i < reaches.length; i++) {
      var s = seriesOf(table, reaches[i]);
      if (!s) continue;
      var colour = reachColour(reaches[i]);
      var line = lineOf(table, s, v, "reach " + reaches[i], colour);
      var bs = base ? seriesOf(base, reaches[i]) : null;
      if (base && !bs) notInBase.push(reaches[i]);
      if (bs && diff) {
        var b = lineOf(base, bs, v, "", colour);
        line.ys = difference(line.ys, atTimes(line.xs, b.xs, b.ys));
        if (line.low) line.low = difference(line.low, atTimes(line.xs, b.xs, b.low || b.ys));
        line.label += ", run \u2212 baseline";
      } else if (bs) {
        var under = lineOf(base, bs, v, "reach " + reaches[i] + ", baseline", colour);
        under.dash = [5, 4];
        under.baseline = true;
        lines.push(under);
      }
      lines.push(line);
    }
    if (!diff) {
      for (var r = 0; r < reaches.length; r++) {
        var obs = observed[table.id + "/" + v + "/" + reaches[r]];
        if (!obs) continue;
        lines.push({ label: "reach " + reaches[r] + ", observed", colour: reachColour(reaches[r]), reach: reaches[r],
                     points: true, xs: obs.map(function (o) { return o[0]; }), ys: obs.map(function (o) { return o[1]; }) });
      }
    }
    markEqual(lines, cell);
    var points = lines.filter(function (l) { return l.points; });
    cell.setAttribute("data-observed", String(points.reduce(function (n, l) { return n + l.xs.length; }, 0)));
    if (base) {
      cell.setAttribute("data-baseline", diff ? "difference" : "under");
      if (notInBase.length > 0)
        add(cell, el("div", "note detail", "Not in the baseline: reach " + notInBase.join(", ") + "."));
    }
    return lines;
  }

  function fixed(text) {
    if (text === "") return "\u2014";
    var x = +text;
    if (!isFinite(x)) return text;
    return Math.abs(x) >= 1000 ? x.toFixed(0) : String(+x.toPrecision(3));
  }

  // The skill of each shown reach beside the chart of an observed variable.
  function skillRows(cell, table, v, reaches) {
    var rows = [];
    reaches.forEach(function (r) {
      var row = skill[table.id + "/" + v + "/" + r];
      if (row) rows.push([r, row]);
    });
    if (rows.length === 0) return;
    var box = add(cell, el("table", "skill"));
    box.setAttribute("data-skill", rows.map(function (r) { return r[0]; }).join(","));
    var head = add(box, el("tr"));
    ["Reach", "n", "NSE", "KGE", "PBIAS %", "RMSE", "Rating"].forEach(function (t) { add(head, el("th", "", t)); });
    rows.forEach(function (r) {
      var tr = add(box, el("tr"));
      var swatch = add(add(tr, el("td")), el("span", "swatch", "\u25cf"));
      swatch.style.color = reachColour(r[0]);
      add(swatch.parentNode, document.createTextNode(" " + r[0]));
      add(tr, el("td", "", skillTable.cell(r[1], "n")));
      ["nse", "kge", "pbias", "rmse"].forEach(function (m) { add(tr, el("td", "", fixed(skillTable.cell(r[1], m)))); });
      add(tr, el("td", "rating", skillTable.cell(r[1], "rating") || "\u2014"));
    });
  }

  // ------------------------------------------------------------- sections

  function plural(n, one, many) { return n + " " + (n === 1 ? one : many); }

  function dayRange(table) {
    var first = null, last = null;
    for (var i = 0; i < table.series.length; i++) {
      var xs = axisOf(table, table.series[i]);
      if (xs.length === 0) continue;
      if (first === null || xs[0] < first) first = xs[0];
      if (last === null || xs[xs.length - 1] > last) last = xs[xs.length - 1];
    }
    if (first === null) return null;
    var day = function (x) {
      if (table.time !== "date") return Math.floor(x);
      var k = Math.round(x * stepsPerDay);
      return Math.floor((k - 1) / stepsPerDay);
    };
    return [day(first), day(last)];
  }

  function reachRange(table) {
    var r = table.reaches;
    if (r.length === 0) return "no reaches";
    return plural(r.length, "reach", "reaches") + (r.length > 1 ? " (" + r[0] + "\u2013" + r[r.length - 1] + ")" : " (" + r[0] + ")");
  }

  function stateText(table) {
    switch (table.state) {
      case "read": return "read";
      case "missing": return "not found";
      case "faulty": return "could not be read from line " + table.line;
      default: return "could not be read";
    }
  }

  function sectionNotes(section, table) {
    if (table.state === "missing") {
      add(section, el("p", "note", table.file + " was not found in the run's folder: " +
        table.producer + " writes it."));
      return;
    }
    if (table.state === "unreadable") {
      add(section, el("p", "note fault", table.file + " could not be read: " + table.fault + "."));
      return;
    }
    if (table.state === "faulty") {
      add(section, el("p", "note fault", table.file + " could not be read from line " +
        table.line + ": " + table.fault + ". " + (table.rows > 0
          ? "The charts show the " + plural(table.rows, "row", "rows") + " before it."
          : "")));
    }
    var facts = plural(table.rows, "row", "rows");
    if (table.reaches.length > 0) facts += ", " + reachRange(table);
    var days = dayRange(table);
    if (days) facts += ", days " + days[0] + " to " + days[1];
    add(section, el("p", "note", facts + "."));
    if (table.days > 0) {
      var bucket = table.days === 1 ? "each day's" : "each " + table.days + " days'";
      add(section, el("p", "note detail", table.picksReduced
        ? "Every reach is held as " + bucket + " lowest and highest value (a band): the table at every step does not fit the page."
        : "This page holds every step of reaches " + table.picks.join(", ") + "; the other reaches as " +
          bucket + " lowest and highest value, drawn as a band: the table at every step does not fit the page."));
    }
    if (table.notDrawn > 0)
      add(section, el("p", "note detail", plural(table.notDrawn, "value", "values") +
        " did not fit the table's field (asterisks) or are no number (Inf, NaN): they are left out of the charts."));
  }

  // A table's section: its heading, what was read of it, and its notes.
  function sectionOf(parent, table) {
    var section = add(parent, el("section", "table"));
    section.id = table.id;
    section.setAttribute("data-table", table.id);
    section.setAttribute("data-state", table.state);
    var h = add(section, el("h2", "", table.title));
    add(h, el("span", "file", table.file));
    sectionNotes(section, table);
    return section;
  }

  // The switches of a section: its zoom apart from the others', and the
  // difference from the baseline.
  function sectionSwitches(section, table) {
    var box = add(section, el("div", "switches"));
    switchIn(box, "zoom-apart", zoomApart[table.id], " zoom this section alone", function (on) {
      zoomApart[table.id] = on;
      var group = zoomGroup(table);
      charts.forEach(function (c) {
        if (c.kind === "time" && c.plot.runview.table === table) c.plot.runview.group = group;
      });
    });
    if (baseTables[table.id] && baseTables[table.id].rows > 0) {
      switchIn(box, "difference", baselineOn[table.id], " run \u2212 baseline", function (on) {
        baselineOn[table.id] = on;
        drawAll();
      });
    }
  }

  // A labelled checkbox of class `className` in `box`, ticked as `on` says;
  // `changed` is told its new state.
  function switchIn(box, className, on, text, changed) {
    var input = add(add(box, el("label")), el("input"));
    input.type = "checkbox";
    input.className = className;
    input.checked = !!on;
    add(input.parentNode, document.createTextNode(text));
    input.addEventListener("change", function () {
      changed(input.checked);
    });
  }

  function tableSection(parent, table) {
    var section = sectionOf(parent, table);
    if (table.rows === 0) return section;
    var picked = picksFor(table);
    if (picked.absent.length > 0)
      add(section, el("p", "note detail", "Not in this table: reach " + picked.absent.join(", ") + "."));
    baselineNote(section, table);
    sectionSwitches(section, table);
    var grid = add(section, el("div", table.vars.length <= 3 ? "charts wide" : "charts"));
    for (var v = 0; v < table.vars.length; v++) {
      var spec = table.vars[v];
      var cell = chartCell(grid, table, spec.name, unitOf(spec), picked.reaches);
      var lines = reachLines(table, picked.reaches, v, cell);
      drawChart(cell, table, v, lines, null,
                { standards: baselineOn[table.id] ? [] : standards[table.id + "/" + v] || [] });
      skillRows(cell, table, v, picked.reaches);
    }
    profileChart(section, table);
    return section;
  }

  // temp.met: one chart per column, a family of numbered columns (SHADE1,
  // SHADE2, ...) as one chart of the columns picked in it.
  function metSection(parent, table) {
    var section = sectionOf(parent, table);
    if (table.rows === 0 || table.series.length === 0) return section;
    var s = table.series[0], xs = axisOf(table, s);
    var families = {}, order = [], unnamed = [];
    for (var v = 0; v < table.vars.length; v++) {
      var name = table.vars[v].name;
      if (name === "") {
        var zero = valuesOf(table, s, v, 0).every(function (y) { return y === 0; });
        if (zero) { unnamed.push(v + 1); continue; }
        name = "value " + (v + 1);
      }
      var m = /^(.*?[^\d])(\d+)$/.exec(name);
      var stem = m ? m[1] : name;
      if (!families[stem]) { families[stem] = []; order.push(stem); }
      families[stem].push({ v: v, name: name, number: m ? +m[2] : 0 });
    }
    if (unnamed.length > 0)
      add(section, el("p", "note", "Values " + unnamed[0] + (unnamed.length > 1 ? " to " + unnamed[unnamed.length - 1] : "") +
        " of each line have no name in the header line and are 0 throughout: no file supplies them."));
    baselineNote(section, table);
    sectionSwitches(section, table);
    var grid = add(section, el("div", "charts"));
    for (var o = 0; o < order.length; o++) {
      var members = families[order[o]];
      if (members.length < 3) {
        for (var k = 0; k < members.length; k++) metChart(grid, table, s, xs, members[k].name, [members[k]]);
      } else {
        metFamily(grid, table, s, xs, order[o], members);
      }
    }
    return section;
  }

  // The baseline's column of the name of `v` (its temp.met may order its
  // columns otherwise), or -1.
  function baseColumn(base, table, v) {
    var name = table.vars[v].name;
    for (var i = 0; i < base.vars.length; i++)
      if (base.vars[i].name === name && (name !== "" || i === v)) return i;
    return -1;
  }

  // A column's lines: its own colour by its number in a family, the
  // baseline's column dashed under it (or the difference of the two), and
  // the observations of the column.
  function metLines(table, s, xs, members, cell) {
    var base = baseTables[table.id], diff = base && baselineOn[table.id];
    var bs = base && base.rows > 0 ? base.series[0] : null, notInBase = [];
    var lines = [];
    members.forEach(function (member, i) {
      var line = { label: member.name, colour: members.length > 1 ? reachColour(member.number || i + 1) : colours[0],
                   xs: xs, ys: valuesOf(table, s, member.v, 0), reach: member.name };
      var bv = bs ? baseColumn(base, table, member.v) : -1;
      if (bs && bv < 0) notInBase.push(member.name || "value " + (member.v + 1));
      if (bv >= 0 && diff) {
        line.ys = difference(line.ys, atTimes(xs, axisOf(base, bs), valuesOf(base, bs, bv, 0)));
        line.label += ", run \u2212 baseline";
      } else if (bv >= 0) {
        lines.push({ label: member.name + ", baseline", colour: line.colour, xs: axisOf(base, bs),
                     ys: valuesOf(base, bs, bv, 0), reach: member.name, dash: [5, 4], baseline: true });
      }
      lines.push(line);
    });
    if (bs) {
      cell.setAttribute("data-baseline", diff ? "difference" : "under");
      var before = cell.querySelector(".not-in-base");  // of the columns picked before
      if (before) before.parentNode.removeChild(before);
      if (notInBase.length > 0)
        add(cell, el("div", "note detail not-in-base", "Not in the baseline: " + notInBase.join(", ") + "."));
    }
    if (diff) { markEqual(lines, cell); return lines; }
    members.forEach(function (member) {
      var obs = observed[table.id + "/" + member.v + "/0"];
      if (obs)
        lines.push({ label: member.name + ", observed", colour: "#222222", points: true, reach: member.name,
                     xs: obs.map(function (o) { return o[0]; }), ys: obs.map(function (o) { return o[1]; }) });
    });
    markEqual(lines, cell);
    return lines;
  }

  function metChart(grid, table, s, xs, title, members) {
    var cell = chartCell(grid, table, title, unitOf(table.vars[members[0].v]), members.map(function (m) { return m.name; }));
    drawChart(cell, table, members[0].v, metLines(table, s, xs, members, cell), null,
              { standards: baselineOn[table.id] ? [] : standards[table.id + "/" + members[0].v] || [] });
    skillRows(cell, table, members[0].v, [0]);
  }

  function metFamily(grid, table, s, xs, stem, members) {
    var numbers = members.map(function (m) { return m.number; });
    var pick = [members[0], members[Math.floor((members.length - 1) / 2)], members[members.length - 1]];
    var cell = chartCell(grid, table, stem + " " + numbers[0] + "\u2013" + numbers[numbers.length - 1],
      unitOf(table.vars[members[0].v]), pick.map(function (m) { return m.name; }));
    var input = add(cell.firstChild, el("input"));
    input.size = 14;
    input.value = pick.map(function (m) { return m.number; }).join(", ");
    input.title = "The numbers of the " + stem + " columns to draw; 3-7 for a range.";
    var plot = drawChart(cell, table, members[0].v, metLines(table, s, xs, pick, cell), stem);
    input.addEventListener("change", function () {
      var wanted = parsePicks(input.value), chosen = [];
      for (var i = 0; i < wanted.length; i++)
        for (var j = 0; j < members.length; j++)
          if (members[j].number === wanted[i]) chosen.push(members[j]);
      if (chosen.length === 0) return;
      for (var c = 0; c < charts.length; c++)
        if (charts[c].plot === plot) { charts.splice(c, 1); drawn--; break; }
      plot.destroy();
      cell.setAttribute("data-series", String(chosen.length));
      cell.setAttribute("data-reaches", chosen.map(function (m) { return m.name; }).join(","));
      plot = drawChart(cell, table, members[0].v, metLines(table, s, xs, chosen, cell), stem);
    });
  }

  // ------------------------------------------------------------- baseline

  function baselineNote(section, table) {
    if (!data.baseline) return;
    var base = baseTables[table.id];
    if (!base || base.rows === 0) {
      add(section, el("p", "note detail", "The baseline has no " + table.title.toLowerCase() +
        (base ? " (" + base.file + ": " + stateText(base) + ")" : "") + "."));
      return;
    }
    var text = "Baseline " + data.baseline.prefix + " " + data.baseline.runCode + " (" + base.file + "), dashed under this run's lines";
    var ours = dayRange(table), theirs = dayRange(base);
    var other = [];
    if (ours && theirs && (ours[0] !== theirs[0] || ours[1] !== theirs[1]))
      other.push("days " + theirs[0] + " to " + theirs[1]);
    if (base.reaches.join(",") !== table.reaches.join(",")) other.push(reachRange(base));
    if (other.length > 0)
      text += "; it holds " + other.join(" and ") + ": each line is drawn where it has values, the difference only at the times both hold";
    add(section, el("p", "note", text + "."));
  }

  // ------------------------------------------------------------- profile

  var profiles = [];  // {plot, cell, table, slider, times, setTime}

  // The index in ascending `xs` nearest to `x`.
  function nearest(xs, x) {
    var lo = 0, hi = xs.length - 1;
    if (hi < 0) return -1;
    while (hi - lo > 1) {
      var mid = (lo + hi) >> 1;
      if (xs[mid] < x) lo = mid; else hi = mid;
    }
    return Math.abs(xs[lo] - x) <= Math.abs(xs[hi] - x) ? lo : hi;
  }

  // A table's values along the river at one time: the value of each reach
  // held at every step, each day's lowest and highest of a reach held by
  // days, and behind them the run's lowest and highest at each reach.
  function profileChart(section, table) {
    if (table.reaches.length < 2 || table.time !== "date") return;
    var cell = add(section, el("div", "chart profile"));
    cell.setAttribute("data-profile", table.id);
    var head = add(cell, el("div", "head"));
    add(head, el("b", "", "Along the river"));
    var select = add(head, el("select"));
    table.vars.forEach(function (spec, v) { add(select, el("option", "", spec.name)).value = String(v); });
    var when = add(head, el("span", "when"));
    var slider = add(cell, el("input", "slider"));
    slider.type = "range";
    var reference = table.series[0];
    for (var i = 0; i < table.series.length; i++)
      if (table.series[i].days === 0) { reference = table.series[i]; break; }
    var times = axisOf(table, reference);
    slider.min = "0";
    slider.max = String(Math.max(0, times.length - 1));
    slider.value = "0";
    add(cell, el("div", "plot"));
    var entry = { cell: cell, table: table, slider: slider, times: times, v: 0, plot: null, kind: "profile" };

    function columns(v) {
      var xs = [], low = [], high = [], reaches = table.series;
      for (var r = 0; r < reaches.length; r++) {
        var s = reaches[r], lo = null, hi = null;
        var a = valuesOf(table, s, v, 0), b = s.days === 0 ? a : valuesOf(table, s, v, 1);
        for (var k = 0; k < a.length; k++) {
          if (a[k] !== null && (lo === null || a[k] < lo)) lo = a[k];
          if (b[k] !== null && (hi === null || b[k] > hi)) hi = b[k];
        }
        xs.push(s.reach);
        low.push(lo);
        high.push(hi);
      }
      return { xs: xs, low: low, high: high };
    }

    function valuesAt(v, t) {
      var at = [], dayLow = [], dayHigh = [];
      table.series.forEach(function (s) {
        var xs = axisOf(table, s), k = nearest(xs, t);
        var near = k >= 0 && Math.abs(xs[k] - t) <= (s.days === 0 ? 0.5 / stepsPerDay : s.days / 2 + 1e-9);
        if (s.days === 0) {
          at.push(near ? valuesOf(table, s, entry.v, 0)[k] : null);
          dayLow.push(null);
          dayHigh.push(null);
        } else {
          at.push(null);
          dayLow.push(near ? valuesOf(table, s, entry.v, 0)[k] : null);
          dayHigh.push(near ? valuesOf(table, s, entry.v, 1)[k] : null);
        }
      });
      return { at: at, dayLow: dayLow, dayHigh: dayHigh };
    }

    function draw() {
      if (entry.plot) entry.plot.destroy();
      var spec = table.vars[entry.v], range = columns(entry.v);
      entry.range = range;
      var t = times[+slider.value], now = valuesAt(entry.v, t);
      var format = function (u, value) { return valueText(value, spec); };
      var anyDays = table.series.some(function (s) { return s.days > 0; });
      var series = [
        { label: "Reach", value: function (u, x) { return x === null || x === undefined ? "\u2014" : "reach " + x; } },
        { label: "lowest of the run", stroke: "#9aa3b2", width: 1, value: format },
        { label: "highest of the run", stroke: "#9aa3b2", width: 1, value: format },
        { label: "at the time", stroke: "#1d2330", width: 2, points: { show: true, size: 6 }, value: format }
      ];
      var columnsData = [range.xs, range.low, range.high, now.at];
      if (anyDays) {
        series.push({ label: "the day's lowest (reaches held by days)", stroke: "#8a4b00", width: 1, dash: [3, 3], value: format });
        series.push({ label: "the day's highest (reaches held by days)", stroke: "#8a4b00", width: 1, dash: [3, 3], value: format });
        columnsData.push(now.dayLow, now.dayHigh);
      }
      var unit = unitOf(spec);
      var opts = {
        width: chartWidth(cell), height: 230,
        scales: { x: { time: false } },
        series: series,
        bands: [{ series: [2, 1], fill: "rgba(120,130,150,0.18)" }],
        axes: [{ label: "Reach", labelSize: 20, size: 36,
                 values: function (u, splits) { return splits.map(function (x) { return x % 1 === 0 ? String(x) : ""; }); } },
               { label: spec.name + " (" + unitText(unit) + ")", labelSize: 20, size: 64 }],
        legend: { live: true },
        hooks: { draw: [function (u) {
          if (u.runviewDrawn) return;
          u.runviewDrawn = true;
          drawn++;
          finished();
        }] }
      };
      entry.plot = new uPlot(opts, columnsData, cell.querySelector(".plot"));
      entry.plot.runview = { cell: cell, table: table, title: "Along the river: " + spec.name, unit: unit };
      show(now);
    }

    function show(now) {
      var t = times[+slider.value];
      when.textContent = timeText(t, table);
      cell.setAttribute("data-time", String(t));
      cell.setAttribute("data-values", table.series.map(function (s, i) {
        var y = now.at[i] !== null ? now.at[i] : now.dayHigh[i];
        return s.reach + ":" + (y === null || y === undefined ? "" : y);
      }).join(","));
    }

    function update() {
      if (!entry.plot) return;
      var now = valuesAt(entry.v, times[+slider.value]);
      var d = [entry.range.xs, entry.range.low, entry.range.high, now.at];
      if (entry.plot.series.length > 4) d.push(now.dayLow, now.dayHigh);
      // The scales anew: the band behind holds every value, so they stay.
      entry.plot.setData(d);
      show(now);
    }

    entry.setTime = function (t) {
      var k = nearest(times, t);
      if (k < 0 || String(k) === slider.value) return;
      slider.value = String(k);
      update();
    };
    slider.addEventListener("input", update);
    select.addEventListener("change", function () {
      entry.v = +select.value;
      drawn--;
      for (var c = 0; c < charts.length; c++) if (charts[c] === entry) { charts.splice(c, 1); break; }
      charts.push(entry);
      draw();
    });
    charts.push(entry);
    profiles.push(entry);
    draw();
  }

  // The time under the pointer of a time chart moves every profile.
  var pendingTime = null;
  function pointerTime(t) {
    if (pendingTime === null)
      requestAnimationFrame(function () {
        var x = pendingTime;
        pendingTime = null;
        profiles.forEach(function (p) { p.setTime(x); });
      });
    pendingTime = t;
  }

  // ------------------------------------------------------------- export

  function download(name, blob) {
    var a = el("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 1000);
  }

  function csvCell(text) {
    text = String(text);
    return /[",\n\r]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
  }

  function fileStem(title) {
    return (data.prefix.trim() + "_" + data.runCode + "_" + title).replace(/[^A-Za-z0-9._-]+/g, "_");
  }

  function chartOf(cell) {
    for (var i = 0; i < charts.length; i++) if (charts[i].cell === cell) return charts[i];
    return null;
  }

  // A chart's data as it is shown: the rows of its time (or reach) window,
  // the series shown, each value as a number.
  function chartCsv(cell) {
    var c = chartOf(cell), u = c.plot, shown = [];
    for (var s = 1; s < u.series.length; s++) if (u.series[s].show) shown.push(s);
    var unit = u.runview.unit;
    var lines = [[u.series[0].label === "Reach" ? "reach" : "day"].concat(shown.map(function (s) {
      return u.series[s].label + " (" + unitText(unit) + ")";
    })).map(csvCell).join(",")];
    var xs = u.data[0], min = u.scales.x.min, max = u.scales.x.max;
    for (var i = 0; i < xs.length; i++) {
      if (xs[i] < min || xs[i] > max) continue;
      var row = [String(xs[i])], any = false;
      for (var k = 0; k < shown.length; k++) {
        var y = u.data[shown[k]][i];
        if (y !== null && y !== undefined) any = true;
        row.push(y === null || y === undefined ? "" : String(y));
      }
      if (any) lines.push(row.join(","));
    }
    return lines.join("\r\n") + "\r\n";
  }

  // A chart as a picture: its title, then the chart as drawn (its axes
  // and their labels), then its legend, at the chart's size.
  function chartPicture(cell) {
    var c = chartOf(cell), u = c.plot, ratio = uPlot.pxRatio || 1;
    var width = u.width, titleHeight = 26, rowHeight = 18;
    var legend = [];
    for (var s = 1; s < u.series.length; s++)
      if (u.series[s].show) legend.push({ label: u.series[s].label, colour: u.series[s]._stroke || u.series[s].stroke,
                                          dash: u.series[s].dash, points: u.series[s].width === 0 });
    var probe = document.createElement("canvas").getContext("2d");
    probe.font = "12px system-ui, sans-serif";
    var rows = 1, x = 8;
    legend.forEach(function (item) {
      item.w = 28 + probe.measureText(item.label).width + 14;
      if (x + item.w > width - 8 && x > 8) { rows++; x = 8; }
      x += item.w;
    });
    var height = titleHeight + u.height + rows * rowHeight + 8;
    var canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    var ctx = canvas.getContext("2d");
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, width, height);
    ctx.fillStyle = "#1d2330";
    ctx.font = "bold 14px system-ui, sans-serif";
    ctx.textBaseline = "middle";
    ctx.fillText(u.runview.title + " (" + unitText(u.runview.unit) + ") \u2014 " + data.prefix.trim() + " " + data.runCode,
                 8, titleHeight / 2);
    ctx.drawImage(u.ctx.canvas, 0, titleHeight, u.width, u.height);
    ctx.font = "12px system-ui, sans-serif";
    var row = 0;
    x = 8;
    legend.forEach(function (item) {
      if (x + item.w > width - 8 && x > 8) { row++; x = 8; }
      var y = titleHeight + u.height + row * rowHeight + rowHeight / 2 + 2;
      ctx.strokeStyle = item.colour;
      ctx.fillStyle = item.colour;
      if (item.points) {
        ctx.beginPath();
        ctx.arc(x + 11, y, 3.5, 0, 2 * Math.PI);
        ctx.fill();
      } else {
        ctx.lineWidth = 2;
        ctx.setLineDash(item.dash || []);
        ctx.beginPath();
        ctx.moveTo(x, y);
        ctx.lineTo(x + 22, y);
        ctx.stroke();
        ctx.setLineDash([]);
      }
      ctx.fillStyle = "#1d2330";
      ctx.fillText(item.label, x + 28, y);
      x += item.w;
    });
    void ratio;
    return canvas;
  }

  function exportChartCsv(cell) {
    download(fileStem(cell.getAttribute("data-chart") || "chart") + ".csv",
             new Blob([chartCsv(cell)], { type: "text/csv" }));
  }

  function exportChartPng(cell) {
    chartPicture(cell).toBlob(function (blob) {
      download(fileStem(cell.getAttribute("data-chart") || "chart") + ".png", blob);
    }, "image/png");
  }

  // A table of the page as CSV: its cells as the page shows them.
  function tableCsv(table) {
    var out = [];
    table.querySelectorAll("tr").forEach(function (tr) {
      var cells = [];
      tr.querySelectorAll("th, td").forEach(function (c) { cells.push(csvCell(c.textContent.trim())); });
      out.push(cells.join(","));
    });
    return out.join("\r\n") + "\r\n";
  }

  function exportButton(parent, table, name) {
    var b = add(parent, el("button", "export", "CSV"));
    b.type = "button";
    b.title = "This table as a CSV file";
    b.addEventListener("click", function () {
      download(fileStem(name) + ".csv", new Blob([tableCsv(table)], { type: "text/csv" }));
    });
    return b;
  }

  // ------------------------------------------------------------- links

  // An address of the page that keeps the picked reaches: `extra` after them.
  function pageAddress(picks, extra) {
    var parts = [];
    if (picks.trim() !== "") parts.push("reaches=" + encodeURIComponent(picks.trim()));
    if (extra) parts.push(extra);
    return "#" + parts.join("&");
  }

  function hashPart(name) {
    var m = new RegExp("(?:^#|&)" + name + "=([^&]*)").exec(location.hash);
    return m ? decodeURIComponent(m[1]) : null;
  }

  // Goes to a table's section (and a time, zoomed on a day either side),
  // with the reaches of the address.
  function goTo() {
    var at = hashPart("at"), time = hashPart("time");
    if (time !== null && isFinite(+time)) {
      var t = +time, span = hashPart("until");
      var until = span !== null && isFinite(+span) ? +span : t;
      for (var i = 0; i < charts.length; i++)
        if (charts[i].kind === "time") {
          charts[i].plot.setScale("x", { min: t - 1, max: until + 1 });
          break;
        }
    }
    var section = at !== null ? document.getElementById(at) : null;
    if (section) section.scrollIntoView();
  }

  function linkTo(a, picks, extra) {
    a.href = pageAddress(picks, extra);
    a.addEventListener("click", function (e) {
      e.preventDefault();
      history.replaceState(null, "", a.getAttribute("href"));
      if (picks !== pickText) {
        pickText = picks;
        document.getElementById("reaches").value = picks;
        drawAll();
      }
      goTo();
    });
    return a;
  }

  function updateNav() {
    var nav = document.getElementById("nav");
    nav.textContent = "";
    data.tables.forEach(function (t) {
      var a = add(nav, el("a", "", t.title));
      a.href = pickText.trim() === "" ? "#" + t.id : pageAddress(pickText, "at=" + t.id);
      a.addEventListener("click", function (e) {
        if (pickText.trim() === "") return;
        e.preventDefault();
        history.replaceState(null, "", a.getAttribute("href"));
        goTo();
      });
    });
  }

  // ------------------------------------------------------------- judging

  function judgeBox(box, title, fileName) {
    var part = add(box, el("div", "judge"));
    var h = add(part, el("h3", "", title));
    add(h, el("span", "file", fileName));
    return part;
  }

  function tableOfColumn(name) {
    var c = byName(columnsByName, name);
    if (!c) return null;
    for (var i = 0; i < data.tables.length; i++) if (data.tables[i].id === c.table) return data.tables[i];
    return null;
  }

  // The skill of the whole run, the best rated first.
  function skillSummary(box) {
    if (!skillTable) return;
    var part = judgeBox(box, "Skill against the observations", skillTable.file);
    part.setAttribute("data-judge", "skill");
    if (observedTable)
      add(part, el("p", "note", plural(observedCount, "observation", "observations") + " of " + observedTable.file +
        " are drawn as points on their variables' charts."));
    var rows = skillTable.rows.slice();
    var rank = function (r) { var k = ratingOrder[skillTable.cell(r, "rating")]; return k === undefined ? 4 : k; };
    rows.sort(function (a, b) {
      return rank(a) - rank(b) || (skillTable.cell(a, "variable") < skillTable.cell(b, "variable") ? -1 :
        skillTable.cell(a, "variable") > skillTable.cell(b, "variable") ? 1 : 0);
    });
    var table = add(part, el("table", "judged"));
    var head = add(table, el("tr"));
    ["Variable", "Reach", "n", "NSE", "KGE", "PBIAS %", "RMSE", "R\u00b2", "Rating"].forEach(function (t) { add(head, el("th", "", t)); });
    rows.forEach(function (r) {
      var tr = add(table, el("tr"));
      var variable = skillTable.cell(r, "variable"), reach = skillTable.cell(r, "reach"), t = tableOfColumn(variable);
      add(tr, el("td", "", variable));
      var cell = add(tr, el("td"));
      if (t && /^\d+$/.test(reach)) linkTo(add(cell, el("a", "", reach)), reach, "at=" + t.id);
      else cell.textContent = reach;
      add(tr, el("td", "", skillTable.cell(r, "n")));
      ["nse", "kge", "pbias", "rmse", "r2"].forEach(function (m) { add(tr, el("td", "", fixed(skillTable.cell(r, m)))); });
      add(tr, el("td", "rating", skillTable.cell(r, "rating") || "\u2014"));
    });
    exportButton(part.firstChild, table, "skill");
  }

  // The hours in violation of each standard by reach, the most first, and
  // the longest spell, linked to its reach and time.
  function standardsSummary(box) {
    if (!standardsTable) return;
    var part = judgeBox(box, "Standards", standardsTable.file);
    part.setAttribute("data-judge", "standards");
    var rows = standardsTable.rows.filter(function (r) { return +standardsTable.cell(r, "violation_hours") > 0; });
    var quiet = standardsTable.rows.length - rows.length;
    rows.sort(function (a, b) { return +standardsTable.cell(b, "violation_hours") - +standardsTable.cell(a, "violation_hours"); });
    if (quiet > 0)
      add(part, el("p", "note", plural(quiet, "reach and standard", "reaches and standards") + " without a step in violation are not listed."));
    var table = add(part, el("table", "judged"));
    var head = add(table, el("tr"));
    ["Standard", "Reach", "Hours", "% of the time", "Spells", "Longest (hours)", "Longest from", "to"].forEach(function (t) { add(head, el("th", "", t)); });
    rows.forEach(function (r) {
      var tr = add(table, el("tr"));
      var variable = standardsTable.cell(r, "variable"), reach = standardsTable.cell(r, "reach"), t = tableOfColumn(variable);
      add(tr, el("td", "", variable + " " + standardsTable.cell(r, "op") + " " + standardsTable.cell(r, "limit")));
      add(tr, el("td", "", reach));
      add(tr, el("td", "", standardsTable.cell(r, "violation_hours")));
      add(tr, el("td", "", fixed(standardsTable.cell(r, "percent"))));
      add(tr, el("td", "", standardsTable.cell(r, "spells")));
      var start = standardsTable.cell(r, "longest_start"), end = standardsTable.cell(r, "longest_end");
      var longest = add(tr, el("td"));
      if (t && /^\d+$/.test(reach) && start !== "")
        linkTo(add(longest, el("a", "", standardsTable.cell(r, "longest_hours"))), reach,
               "at=" + t.id + "&time=" + start + "&until=" + end);
      else longest.textContent = standardsTable.cell(r, "longest_hours");
      add(tr, el("td", "", start));
      add(tr, el("td", "", end));
    });
    exportButton(part.firstChild, table, "standards");
  }

  // runstats' comparison with the baseline: one measure at a time, the
  // largest differences first.
  function compareSummary(box) {
    var compareTable = csvTable("compare");
    if (!compareTable) return;
    var part = judgeBox(box, "This run against the baseline", compareTable.file);
    part.setAttribute("data-judge", "compare");
    var measures = [];
    compareTable.rows.forEach(function (r) {
      var m = compareTable.cell(r, "measure");
      if (measures.indexOf(m) < 0) measures.push(m);
    });
    var pick = add(part, el("select"));
    measures.forEach(function (m) { add(pick, el("option", "", m)).value = m; });
    if (measures.indexOf("mean") >= 0) pick.value = "mean";
    var note = add(part, el("span", "note"));
    var table = add(part, el("table", "judged"));
    var shownMost = 200;
    function fill() {
      table.textContent = "";
      var head = add(table, el("tr"));
      ["Variable", "Reach", "n", "Measure", "Baseline", "This run", "Difference"].forEach(function (t) { add(head, el("th", "", t)); });
      var rows = compareTable.rows.filter(function (r) { return compareTable.cell(r, "measure") === pick.value; });
      rows.sort(function (a, b) { return Math.abs(+compareTable.cell(b, "difference")) - Math.abs(+compareTable.cell(a, "difference")); });
      note.textContent = rows.length > shownMost ? " the " + shownMost + " largest differences of " + rows.length : "";
      rows.slice(0, shownMost).forEach(function (r) {
        var tr = add(table, el("tr"));
        var variable = compareTable.cell(r, "variable"), reach = compareTable.cell(r, "reach"), t = tableOfColumn(variable);
        add(tr, el("td", "", variable));
        var cell = add(tr, el("td"));
        if (t && /^\d+$/.test(reach) && t.reaches.length > 0) linkTo(add(cell, el("a", "", reach)), reach, "at=" + t.id);
        else cell.textContent = reach;
        ["n", "measure"].forEach(function (m) { add(tr, el("td", "", compareTable.cell(r, m))); });
        ["baseline", "run", "difference"].forEach(function (m) { add(tr, el("td", "", fixed(compareTable.cell(r, m)))); });
      });
    }
    pick.addEventListener("change", fill);
    fill();
    exportButton(part.firstChild, table, "compare");
  }

  // What the added files are on the page, and any that could not be read.
  function addedSummary(box) {
    (data.added || []).forEach(function (f) {
      if (f.fault !== undefined)
        add(box, el("p", "note fault", f.file + " could not be read: " + f.fault + "."));
    });
    if (unitsTable)
      add(box, el("p", "note", "Units of the variables from " + unitsTable.file + "; a variable it does not name is shown as \u201cunit not given\u201d."));
    var obs = addedFiles.observed;
    if (obs && obs.notRead)
      add(box, el("p", "note detail observed-not-read", obs.notRead.replace(/^\d+ lines?/, function (n) { return n + " of " + obs.file; }) + "."));
    skillSummary(box);
    standardsSummary(box);
    compareSummary(box);
  }

  // ------------------------------------------------------------- summary

  function digitsText(key, dec) {
    return (key / pow10(dec)).toFixed(dec);
  }

  function summary() {
    var box = document.getElementById("summary");
    box.textContent = "";
    var facts = add(box, el("div", "facts"));
    var put = function (label, value) {
      var span = add(facts, el("span"));
      add(span, el("b", "", label + ": "));
      add(span, document.createTextNode(value));
    };
    put("Prefix", data.prefix);
    put("Run code", data.runCode);
    var first = null, last = null, reaches = null;
    data.tables.forEach(function (t) {
      // The days of the run: its tables' dates (temp.met runs on to the
      // first line of the day after the season).
      var d = t.rows > 0 && t.time === "date" ? dayRange(t) : null;
      if (d) {
        if (first === null || d[0] < first) first = d[0];
        if (last === null || d[1] > last) last = d[1];
      }
      if (reaches === null && t.reaches.length > 0) reaches = reachRange(t);
    });
    put("Days", first === null ? "none read" : first + " to " + last);
    put("Reaches", reaches === null ? "none read" : reaches);
    if (data.baseline)
      put("Baseline", data.baseline.prefix + " " + data.baseline.runCode + " in " + data.baseline.folder);
    var table = add(box, el("table"));
    var head = add(table, el("tr"));
    ["Table", "File", "State", "Rows"].forEach(function (t) { add(head, el("th", "", t)); });
    data.tables.forEach(function (t) {
      var row = add(table, el("tr"));
      row.setAttribute("data-file", t.file);
      row.setAttribute("data-state", t.state);
      add(add(row, el("td")), el("a", "", t.title)).href = "#" + t.id;
      add(row, el("td", "", t.file));
      var state = add(row, el("td", "state-" + t.state, stateText(t)));
      if (t.state === "faulty" || t.state === "unreadable") state.title = t.fault;
      if (t.fault) add(state, el("div", "", t.fault));
      add(row, el("td", "", t.state === "missing" || t.state === "unreadable" ? "" : t.rows));
    });
    exportButton(add(box, el("div", "export-row")), table, "tables");
    if (data.maxima.length > 0) {
      var box2 = add(box, el("div", "maxima"));
      box2.setAttribute("data-maxima", String(data.maxima.length));
      add(box2, el("div", "", "The largest CLAD, POT and MIL of " + data.biologyFile +
        " (the maxima qualcsv prints, there with one decimal), with where and when they stand:"));
      data.maxima.forEach(function (m) {
        var text = m.label + "  " + digitsText(m.value, m.dec) + (m.name !== m.label.slice(5) ? " (" + m.name + ")" : "");
        text += m.reach === undefined ? ": no value above 0" :
          " at reach " + m.reach + ", " + timeText(m.date / 1000, { time: "date" }) + ", line " + m.line;
        if (m.notDrawn > 0) text += "; " + plural(m.notDrawn, "value", "values") + " of " + m.name + " did not fit the table (asterisks): the largest may be among them";
        add(box2, el("div", "", text));
      });
    }
    addedSummary(box);
  }

  // ------------------------------------------------------------- the page

  function finished() {
    if (drawn < charts.length) return;
    root.setAttribute("data-charts", String(charts.filter(function (c) { return c.kind === "time"; }).length));
    root.setAttribute("data-profiles", String(profiles.length));
    // Since the page was asked for, and when (milliseconds since 1970).
    root.setAttribute("data-draw-ms", String(Math.round(performance.now())));
    root.setAttribute("data-drawn-at", String(Math.round(performance.timeOrigin + performance.now())));
    root.setAttribute("data-view", "drawn");
  }

  function drawAll() {
    root.setAttribute("data-view", "drawing");
    for (var i = 0; i < charts.length; i++) charts[i].plot.destroy();
    charts = [];
    profiles = [];
    drawn = 0;
    updateNav();
    var sections = document.getElementById("sections");
    sections.textContent = "";
    var note = document.getElementById("pick-note");
    var wanted = parsePicks(pickText);
    note.textContent = pickText.trim() !== "" && wanted.length === 0 ? "no reach number given" :
      wanted.length > maxPicks ? "the first " + maxPicks + " reaches are drawn" : "";
    data.tables.forEach(function (t) {
      (t.time === "date" ? tableSection : metSection)(sections, t);
    });
    finished();
  }

  function start() {
    document.title = data.prefix + " " + data.runCode + " \u2014 VESK run";
    document.getElementById("title").textContent = "VESK run " + data.prefix + " " + data.runCode;
    document.getElementById("footer").textContent = "Written by " + data.program + " " + data.version +
      " from the tables in the run's folder. Charts: uPlot (MIT licence). Drag across a chart to zoom " +
      "on a time range (every time chart follows, but for a section set to zoom alone), double-click to see the " +
      "whole run again; the legend shows the values under the pointer, whose time also moves the profiles " +
      "along the river. A reach keeps its colour on every chart.";
    var input = document.getElementById("reaches");
    input.value = pickText;
    document.getElementById("picker").addEventListener("submit", function (e) {
      e.preventDefault();
      pickText = input.value;
      history.replaceState(null, "", pickText.trim() === "" ? "#" : "#reaches=" + encodeURIComponent(pickText.trim()));
      drawAll();
    });
    document.getElementById("default-picks").addEventListener("click", function () {
      input.value = "";
      pickText = "";
      history.replaceState(null, "", "#");
      drawAll();
    });
    var resizing = 0;
    window.addEventListener("resize", function () {
      clearTimeout(resizing);
      resizing = setTimeout(function () {
        charts.forEach(function (c) {
          c.plot.setSize({ width: chartWidth(c.cell), height: 230 });
        });
      }, 150);
    });
    summary();
    drawAll();
    goTo();
  }

  // The page's exports, for a reader's console (and the page's tests).
  window.runview = {
    chartCsv: chartCsv,
    chartPicture: chartPicture,
    tableCsv: tableCsv
  };

  start();
})();
