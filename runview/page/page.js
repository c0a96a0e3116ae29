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
    var id = table.id + "/x/" + s.x;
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
    var id = table.id + "/" + s.reach + "/" + v + "/" + part;
    if (!decoded[id]) {
      var index = s.days === 0 ? v : 2 * v + part;
      var keys = decodeKeys(s.v[index]), spec = table.vars[v];
      for (var i = 0; i < keys.length; i++) keys[i] = keyValue(keys[i], spec);
      decoded[id] = keys;
    }
    return decoded[id];
  }

  // ------------------------------------------------------------- charts

  var groups = {};   // charts that zoom together, by section

  function syncZoom(group, source) {
    var list = groups[group];
    if (!list || list.syncing) return;
    var min = source.scales.x.min, max = source.scales.x.max;
    list.syncing = true;
    for (var i = 0; i < list.length; i++)
      if (list[i] !== source) list[i].setScale("x", { min: min, max: max });
    list.syncing = false;
  }

  function chartWidth(cell) {
    return Math.max(300, cell.clientWidth - 14);
  }

  // One chart: `lines` are {label, colour, xs, ys, low (a band's lower
  // bound), days} drawn against time.
  function drawChart(cell, table, v, lines, group, label) {
    var spec = table.vars[v];
    var tables = [], series = [{
      label: table.time === "date" ? "Day and step" : "Day and time",
      value: function (u, x) { return timeText(x, table); }
    }];
    var bands = [];
    var shared = lines.length > 0;
    for (var i = 0; i < lines.length; i++) if (lines[i].xs !== lines[0].xs) shared = false;
    var ys = [];
    for (var l = 0; l < lines.length; l++) {
      var line = lines[l];
      var format = function (u, value) { return valueText(value, spec); };
      if (line.low) {
        var hiIndex = series.length;
        series.push({ label: line.label + ", highest", stroke: line.colour, width: 1, value: format });
        series.push({ label: line.label + ", lowest", stroke: line.colour, width: 1, dash: [4, 3], value: format });
        bands.push({ series: [hiIndex, hiIndex + 1], fill: line.colour + "26" });
        tables.push([line.xs, line.ys]);
        tables.push([line.xs, line.low]);
        ys.push(line.ys, line.low);
      } else {
        series.push({ label: line.label, stroke: line.colour, width: 1.25, value: format });
        tables.push([line.xs, line.ys]);
        ys.push(line.ys);
      }
    }
    var aligned;
    if (lines.length === 0) aligned = [[]];
    else if (shared) aligned = [lines[0].xs].concat(ys);
    else aligned = uPlot.join(tables);
    var unit = spec.unit ? " (" + spec.unit + ")" : "";
    var opts = {
      width: chartWidth(cell),
      height: 230,
      scales: { x: { time: false } },
      series: series,
      bands: bands,
      axes: [
        { label: table.time === "date" ? "Day of the year (12 steps a day)" : "Day of the year",
          labelSize: 20, size: 36 },
        { label: (label || spec.name) + unit, labelSize: 20, size: 64 }
      ],
      cursor: { sync: { key: group }, drag: { x: true, y: false } },
      legend: { live: true },
      hooks: {
        setScale: [function (u, key) { if (key === "x") syncZoom(group, u); }],
        draw: [function (u) {
          if (u.runviewDrawn) return;
          u.runviewDrawn = true;
          drawn++;
          finished();
        }]
      }
    };
    var plot = new uPlot(opts, aligned, cell);
    (groups[group] = groups[group] || []).push(plot);
    charts.push({ plot: plot, cell: cell });
    return plot;
  }

  function chartCell(grid, table, title, unit, reaches) {
    var cell = add(grid, el("div", "chart"));
    cell.setAttribute("data-chart", table.id + ":" + title);
    cell.setAttribute("data-series", String(reaches.length));
    cell.setAttribute("data-reaches", reaches.join(","));
    var head = add(cell, el("div", "head"));
    add(head, el("b", "", title));
    if (unit) add(head, el("span", "", unit));
    return cell;
  }

  // The lines of value `v` for the picked reaches.
  function reachLines(table, reaches, v) {
    var lines = [];
    for (var i = 0; i < reaches.length; i++) {
      var s = seriesOf(table, reaches[i]);
      if (!s) continue;
      var line = { label: "reach " + reaches[i], colour: colours[i % colours.length],
                   xs: axisOf(table, s) };
      if (s.days === 0) {
        line.ys = valuesOf(table, s, v, 0);
      } else {
        line.low = valuesOf(table, s, v, 0);
        line.ys = valuesOf(table, s, v, 1);
        line.label += s.days === 1 ? " (each day)" : " (each " + s.days + " days)";
      }
      lines.push(line);
    }
    return lines;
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

  function tableSection(parent, table) {
    var section = sectionOf(parent, table);
    if (table.rows === 0) return section;
    var picked = picksFor(table);
    if (picked.absent.length > 0)
      add(section, el("p", "note detail", "Not in this table: reach " + picked.absent.join(", ") + "."));
    var grid = add(section, el("div", table.vars.length <= 3 ? "charts wide" : "charts"));
    for (var v = 0; v < table.vars.length; v++) {
      var spec = table.vars[v];
      var cell = chartCell(grid, table, spec.name, spec.unit, picked.reaches);
      drawChart(cell, table, v, reachLines(table, picked.reaches, v), table.id);
    }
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

  function metLines(table, s, xs, members) {
    return members.map(function (member, i) {
      return { label: member.name, colour: colours[i % colours.length], xs: xs,
               ys: valuesOf(table, s, member.v, 0) };
    });
  }

  function metChart(grid, table, s, xs, title, members) {
    var cell = chartCell(grid, table, title, "", members.map(function (m) { return m.name; }));
    drawChart(cell, table, members[0].v, metLines(table, s, xs, members), table.id);
  }

  function metFamily(grid, table, s, xs, stem, members) {
    var numbers = members.map(function (m) { return m.number; });
    var pick = [members[0], members[Math.floor((members.length - 1) / 2)], members[members.length - 1]];
    var cell = chartCell(grid, table, stem + " " + numbers[0] + "\u2013" + numbers[numbers.length - 1],
      "", pick.map(function (m) { return m.name; }));
    var input = add(cell.firstChild, el("input"));
    input.size = 14;
    input.value = pick.map(function (m) { return m.number; }).join(", ");
    input.title = "The numbers of the " + stem + " columns to draw; 3-7 for a range.";
    var plot = drawChart(cell, table, members[0].v, metLines(table, s, xs, pick), table.id, stem);
    input.addEventListener("change", function () {
      var wanted = parsePicks(input.value), chosen = [];
      for (var i = 0; i < wanted.length; i++)
        for (var j = 0; j < members.length; j++)
          if (members[j].number === wanted[i]) chosen.push(members[j]);
      if (chosen.length === 0) return;
      var list = groups[table.id];
      list.splice(list.indexOf(plot), 1);
      for (var c = 0; c < charts.length; c++)
        if (charts[c].plot === plot) { charts.splice(c, 1); drawn--; break; }
      plot.destroy();
      cell.setAttribute("data-series", String(chosen.length));
      cell.setAttribute("data-reaches", chosen.map(function (m) { return m.name; }).join(","));
      plot = drawChart(cell, table, members[0].v, metLines(table, s, xs, chosen), table.id, stem);
    });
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
  }

  // ------------------------------------------------------------- the page

  function finished() {
    if (drawn < charts.length) return;
    root.setAttribute("data-charts", String(charts.length));
    // Since the page was asked for, and when (milliseconds since 1970).
    root.setAttribute("data-draw-ms", String(Math.round(performance.now())));
    root.setAttribute("data-drawn-at", String(Math.round(performance.timeOrigin + performance.now())));
    root.setAttribute("data-view", "drawn");
  }

  function drawAll() {
    root.setAttribute("data-view", "drawing");
    for (var i = 0; i < charts.length; i++) charts[i].plot.destroy();
    charts = [];
    groups = {};
    drawn = 0;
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
    var nav = document.getElementById("nav");
    data.tables.forEach(function (t) { add(nav, el("a", "", t.title)).href = "#" + t.id; });
    document.getElementById("footer").textContent = "Written by " + data.program + " " + data.version +
      " from the tables in the run's folder. Charts: uPlot (MIT licence). Drag across a chart to zoom " +
      "on a time range, double-click to see the whole run again; the legend shows the values under the pointer.";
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
  }

  start();
})();
